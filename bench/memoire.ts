// Memory of the real window's processes, read from /proc: the host, its web
// process and its network process, recognised by the LOCALAPPDATA they carry.
import { readdirSync, readFileSync } from 'node:fs';

/** A process's PSS in kB, and the part of it in anonymous pages: its heaps, and the library pages it changed (relocations). */
export interface PssProcessus {
  pss: number;
  anonyme: number;
}

/** PSS by process name (host, web, network) of the window started with this LOCALAPPDATA. */
export function pssFenetre(localAppData: string): Map<string, PssProcessus> {
  const marqueur = `LOCALAPPDATA=${localAppData}`;
  const parNom = new Map<string, PssProcessus>();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const nom = /^Name:\s*(.+)$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1].trim() ?? '';
      if (!/^(talven-atelier|WebKitWebProces|WebKitNetworkP)/.test(nom)) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(marqueur)) continue;
      const cumul = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const ko = (champ: string) => Number(new RegExp(`^${champ}:\\s*(\\d+) kB$`, 'm').exec(cumul)?.[1] ?? 0);
      const deja = parNom.get(nom) ?? { pss: 0, anonyme: 0 };
      parNom.set(nom, { pss: deja.pss + ko('Pss'), anonyme: deja.anonyme + ko('Pss_Anon') });
    } catch {
      /* a process that ended or is not ours */
    }
  }
  return parNom;
}

/** The processes' PSS added up, in MB. */
export function totalMo(parNom: ReadonlyMap<string, PssProcessus>): number {
  return [...parNom.values()].reduce((a, b) => a + b.pss, 0) / 1024;
}

/** Total PSS of the window's processes, in MB. */
export function pssTotalMo(localAppData: string): number {
  return totalMo(pssFenetre(localAppData));
}

/** Samples the total every 250 ms until stopped; gives the peak seen, in MB. */
export function suivrePicPss(localAppData: string): () => number {
  let pic = pssTotalMo(localAppData);
  const minuterie = setInterval(() => (pic = Math.max(pic, pssTotalMo(localAppData))), 250);
  return () => {
    clearInterval(minuterie);
    return Math.max(pic, pssTotalMo(localAppData));
  };
}
