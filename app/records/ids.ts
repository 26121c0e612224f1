// Identifiers and timestamps shared by every writer.

/** Random version-4 UUID; built from getRandomValues where randomUUID is missing (plain-http pages). */
export function nouvelUuid(): string {
  const c = globalThis.crypto;
  if (typeof c.randomUUID === 'function') return c.randomUUID();
  const o = c.getRandomValues(new Uint8Array(16));
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  const h = Array.from(o, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** ISO-8601 UTC with milliseconds and a final "Z". */
export function maintenantIso(maintenant: Date = new Date()): string {
  return maintenant.toISOString();
}
