// Indicator values over a module's listed records. Every catalogue indicator
// is a sum of one share per record: the shares of a whole list are read once
// into typed arrays, and a search or filter only adds up the kept positions
// instead of reading 50,000 records again at each keystroke.
import type { DescripteurModule, ValeursFiche } from './catalogue-types';

/** Records the indicators see: the real ones, or the samples when nothing else is listed. */
export function fichesPourIndicateurs<T extends ValeursFiche>(filtrees: readonly T[]): readonly T[] {
  const reelles = filtrees.filter((f) => f.est_exemple !== true);
  return reelles.length > 0 || filtrees.length === 0 ? reelles : filtrees;
}

interface Provenance {
  source: readonly ValeursFiche[];
  /** Positions in `source` kept by the list, in its order; null when it keeps them all. */
  positions: Int32Array | null;
}

const provenances = new WeakMap<readonly object[], Provenance>();

/** Says that `liste` holds these positions of `source`, so that its indicators are added from the source's shares. */
export function noterProvenance(liste: readonly object[], source: readonly ValeursFiche[], positions: Int32Array | null): void {
  provenances.set(liste, { source, positions });
}

interface Parts {
  /** Per indicator, each record's share, by position in the source. */
  parts: Float64Array[];
  exemple: Uint8Array;
}

const partsParSource = new WeakMap<readonly object[], Map<string, Parts>>();

function partsDe(module: DescripteurModule, source: readonly ValeursFiche[]): Parts {
  let parModule = partsParSource.get(source);
  if (!parModule) {
    parModule = new Map();
    partsParSource.set(source, parModule);
  }
  let p = parModule.get(module.id);
  if (!p) {
    // One pass over the records for every indicator: a typed array filled
    // through a callback per element costs twice as much at 50,000 records.
    const n = source.length;
    const exemple = new Uint8Array(n);
    const fonctions = module.indicateurs.map((ind) => ind.part!);
    const parts = fonctions.map(() => new Float64Array(n));
    for (let i = 0; i < n; i++) {
      const f = source[i];
      exemple[i] = f.est_exemple === true ? 1 : 0;
      for (let j = 0; j < fonctions.length; j++) parts[j][i] = fonctions[j](f);
    }
    p = { exemple, parts };
    parModule.set(module.id, p);
  }
  return p;
}

/** The same sums as the formulas, added in list order so that even fractional amounts agree to the last bit. */
function sommer(module: DescripteurModule, { source, positions }: Provenance): number[] {
  const { parts, exemple } = partsDe(module, source);
  const n = positions ? positions.length : source.length;
  const ajouter = (avecExemples: boolean) => {
    const totaux = parts.map(() => 0);
    let pris = 0;
    for (let k = 0; k < n; k++) {
      const p = positions ? positions[k] : k;
      if (!avecExemples && exemple[p]) continue;
      pris++;
      for (let j = 0; j < parts.length; j++) totaux[j] += parts[j][p];
    }
    return { totaux, pris };
  };
  const reelles = ajouter(false);
  return reelles.pris > 0 || n === 0 ? reelles.totaux : ajouter(true).totaux;
}

const indicateursCalcules = new WeakMap<readonly object[], Map<string, readonly number[]>>();

/**
 * The values of a module's indicators over a list, kept per list object: a
 * kept copy shown again unfiltered computes nothing.
 */
export function valeursIndicateurs(module: DescripteurModule, filtrees: readonly ValeursFiche[]): readonly number[] {
  let parModule = indicateursCalcules.get(filtrees);
  if (!parModule) {
    parModule = new Map();
    indicateursCalcules.set(filtrees, parModule);
  }
  let valeurs = parModule.get(module.id);
  if (!valeurs) {
    const provenance = provenances.get(filtrees);
    if (provenance && module.indicateurs.every((ind) => ind.part)) valeurs = sommer(module, provenance);
    else {
      const fiches = fichesPourIndicateurs(filtrees);
      valeurs = module.indicateurs.map((ind) => ind.formule(fiches));
    }
    parModule.set(module.id, valeurs);
  }
  return valeurs;
}
