// A backup file produced in pieces: the payload's compact JSON is built table
// by table from lots read out of the store, encrypted, then the container's
// text (byte lists, two-space JSON, as texteConteneur writes it) is made a few
// megabytes at a time. At 50,000 records the text is about seven times the
// ciphertext: it never exists whole anywhere.
import { ITERATIONS_SAUVEGARDE, chiffrerOctetsSauvegarde, moteurDisponible, type EnteteConteneur, type MoteurChiffrement } from './chiffrement';
import { IDENTIFIANT_PAQUET } from './produit';
import { maintenantIso } from './ids';
import { parcourirTablesSauvegarde } from './stockage/sauvegarde';

/**
 * Bytes of container text per piece handed to the file save: each piece is
 * turned to Base64 and crosses the host bridge on the page's thread.
 */
export const TAILLE_MORCEAU_SAUVEGARDE = 1024 * 1024;

/**
 * Export: records read (`lecture`), then bytes of the file written (`ecriture`).
 * Restore: bytes of the file read (`fichier`), then records written (`restauration`).
 */
export interface ProgressionSauvegarde {
  etape: 'lecture' | 'ecriture' | 'fichier' | 'restauration';
  faites: number;
  total: number;
}

const encodeur = new TextEncoder();

/** ",\n    <n>" for every byte value: one list item of `donnees` as the indented JSON writes it. */
const ELEMENTS = Array.from({ length: 256 }, (_, n) => encodeur.encode(`,\n    ${n}`));

/**
 * The bytes of `texteConteneur({ ...entete, donnees })`, in pieces of at most
 * `taille` bytes (at least one list item each).
 */
export function* octetsConteneurEnMorceaux(entete: EnteteConteneur, donnees: Uint8Array, taille: number = TAILLE_MORCEAU_SAUVEGARDE): Generator<Uint8Array> {
  const debut = JSON.stringify({ ...entete, donnees: [] }, null, 2);
  if (donnees.length === 0) {
    yield encodeur.encode(debut);
    return;
  }
  // `"donnees": []\n}` becomes `"donnees": [\n    <first>` ... `\n  ]\n}`.
  yield encodeur.encode(debut.slice(0, debut.length - '[]\n}'.length) + '[\n    ' + donnees[0]);
  const capacite = Math.max(taille, ELEMENTS[255].length);
  let morceau = new Uint8Array(capacite);
  let n = 0;
  for (let i = 1; i < donnees.length; i++) {
    const element = ELEMENTS[donnees[i]];
    if (n + element.length > capacite) {
      yield morceau.subarray(0, n);
      morceau = new Uint8Array(capacite);
      n = 0;
    }
    morceau.set(element, n);
    n += element.length;
  }
  if (n > 0) yield morceau.subarray(0, n);
  yield encodeur.encode('\n  ]\n}');
}

function concatener(parties: readonly Uint8Array[]): Uint8Array {
  const tout = new Uint8Array(parties.reduce((s, p) => s + p.length, 0));
  let n = 0;
  for (const p of parties) {
    tout.set(p, n);
    n += p.length;
  }
  return tout;
}

/**
 * The UTF-8 bytes of JSON.stringify(payload) for the payload the export
 * writes (application, time, profile, then each module table), read from the
 * store in lots within one read transaction.
 */
export async function clairSauvegarde(structure: unknown, surProgression: (p: ProgressionSauvegarde) => void): Promise<Uint8Array> {
  const parties: Uint8Array[] = [];
  let debut = `{"application":${JSON.stringify(IDENTIFIANT_PAQUET)},"exporte_le":${JSON.stringify(maintenantIso())}`;
  if (structure !== undefined) debut += `,"structure":${JSON.stringify(structure)}`;
  parties.push(encodeur.encode(debut));
  let total = 0;
  let faites = 0;
  let tableOuverte = false;
  let dansTable = 0;
  await parcourirTablesSauvegarde(
    (totaux) => {
      for (const n of totaux.values()) total += n;
      surProgression({ etape: 'lecture', faites, total });
    },
    (nomTable, lot, premier) => {
      let texte = '';
      if (premier) {
        texte += `${tableOuverte ? ']' : ''},${JSON.stringify(nomTable)}:[`;
        tableOuverte = true;
        dansTable = 0;
      }
      if (lot.length > 0) {
        texte += (dansTable > 0 ? ',' : '') + lot.map((f) => JSON.stringify(f)).join(',');
        dansTable += lot.length;
      }
      parties.push(encodeur.encode(texte));
      faites += lot.length;
      surProgression({ etape: 'lecture', faites, total });
    },
  );
  parties.push(encodeur.encode(tableOuverte ? ']}' : '}'));
  return concatener(parties);
}

/**
 * The backup file of the store as it is now, in pieces of container text: what
 * the export hands to the file save. Refuses a short pass-phrase before reading.
 */
export async function* morceauxFichierSauvegarde(
  structure: unknown,
  phrase: string,
  surProgression: (p: ProgressionSauvegarde) => void = () => undefined,
  taille: number = TAILLE_MORCEAU_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): AsyncGenerator<Uint8Array> {
  const { entete, donnees } = await chiffrerOctetsSauvegarde(() => clairSauvegarde(structure, surProgression), phrase, ITERATIONS_SAUVEGARDE, moteur);
  let total = 0;
  for (let i = 0; i < donnees.length; i++) total += ELEMENTS[donnees[i]].length;
  let ecrits = 0;
  for (const morceau of octetsConteneurEnMorceaux(entete, donnees, taille)) {
    yield morceau;
    ecrits += morceau.length;
    surProgression({ etape: 'ecriture', faites: Math.min(ecrits, total), total });
  }
}
