/** A plain JSON object: what parsed text from a peer, a file or storage must be before its members are read. */
export function estObjet(v: unknown): v is Record<string, unknown> {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}
