// A sync package written in pieces: the same two-space JSON as
// JSON.stringify(paquet, null, 2), produced a lot of records at a time so that
// neither the tables nor the package's text are ever whole in the page.
import { MODULES } from './catalogue';
import type { FicheModule } from './catalogue-types';
import { maintenantIso } from './ids';
import { lireLotFiches } from './stockage/fiches';
import type { Tombstone } from './stockage/tombstones';

const LOT_PAQUET = 1000;
const encodeur = new TextEncoder();

/** `valeur` as JSON.stringify(…, null, 2) writes it `profondeur` levels down (two spaces each). */
function indente(valeur: unknown, profondeur: number): string {
  // JSON texts hold no raw line break: every one is the indentation's own.
  return JSON.stringify(valeur, null, 2).replaceAll('\n', '\n' + '  '.repeat(profondeur));
}

export interface ProgressionPaquet {
  faites: number;
  total: number;
  /** An import's first reading of the file counts bytes, its merge records. */
  etape?: 'lecture';
}

/**
 * The package of every non-training record and the given tombstones, as UTF-8
 * pieces of its text. Each lot is its own read: a record written during the
 * export is taken whole, before or after its change. `total`: records in the
 * module tables, for the progress.
 */
export async function* morceauxPaquetSync(
  appareilCourt: string,
  tombstones: readonly Tombstone[],
  surProgression: (p: ProgressionPaquet) => void = () => undefined,
  total = 0,
): AsyncGenerator<Uint8Array> {
  const entete = { version_format: 1, appareil_emetteur: appareilCourt, genere_le: maintenantIso() };
  yield encodeur.encode(indente(entete, 0).slice(0, -2) + ',\n  "tables": {');
  let faites = 0;
  for (const [n, module] of MODULES.entries()) {
    let texte = `${n > 0 ? ',' : ''}\n    ${JSON.stringify(module.table)}: [`;
    let ecrites = 0;
    let apres: unknown = undefined;
    for (;;) {
      const lot: FicheModule[] = await lireLotFiches(module.table, apres, LOT_PAQUET);
      for (const f of lot) {
        if (f.est_formation === true) continue;
        texte += `${ecrites > 0 ? ',' : ''}\n      ${indente(f, 3)}`;
        ecrites++;
      }
      faites += lot.length;
      surProgression({ faites, total: Math.max(total, faites) });
      yield encodeur.encode(texte);
      texte = '';
      if (lot.length < LOT_PAQUET) break;
      apres = lot[lot.length - 1].id;
    }
    yield encodeur.encode(ecrites > 0 ? '\n    ]' : ']');
  }
  yield encodeur.encode(`\n  },\n  "tombstones": ${indente(tombstones, 1)}\n}`);
}
