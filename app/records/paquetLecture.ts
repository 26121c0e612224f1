// A sync package read from its bytes as they are read, never as one text: at
// 50,000 records the file is a hundred megabytes, which JSON.parse would hold
// whole, with every record parsed, on whatever thread reads it. The reader walks
// the package's frame (the top object, its "tables" object, the lists) byte by
// byte and parses each record and each tombstone on its own. The file is read
// twice: once to check all of it, so that a bad package is refused before
// anything changes, and once more to hand its records over in lots.
import { moduleParTable } from './catalogue';
import type { FicheModule } from './catalogue-types';
import { estObjet } from './objets';
import { lireTranche, type SourceOctets } from './tranches';
import type { Tombstone } from './stockage/tombstones';

/** Where a value of the package goes: a module table's list, the tombstones, or nowhere (checked only). */
export type DestinationValeur = { table: string } | 'tombstones' | null;

/** A record, a tombstone or any other member larger than this is refused: nothing of ours is near it. */
export const LIMITE_VALEUR_PAQUET = 32 * 1024 * 1024;
/** Tombstones are kept from the first reading to the merge; a sound package holds no more than the store keeps (2,000), far below this. */
export const LIMITE_TOMBSTONES_PAQUET = 100_000;
export const TRANCHE_LECTURE_PAQUET = 4 * 1024 * 1024;
export const LOT_PAQUET_LU = 500;

const invalide = (quoi: string) => new Error(`Paquet de synchronisation invalide : ${quoi}.`);

const estBlanc = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
const GUILLEMET = 0x22;
const BARRE = 0x5c;

type EtatObjet = 'debut' | 'cle' | 'deuxPoints' | 'valeur' | 'suite';
type Cadre =
  | { genre: 'racine' | 'tables'; etat: EtatObjet; cle: string; vues: Set<string> }
  | { genre: 'liste'; etat: 'debut' | 'valeur' | 'suite'; destination: DestinationValeur };

interface Capture {
  morceaux: Uint8Array[];
  longueur: number;
  profondeur: number;
  chaine: boolean;
  echappe: boolean;
  primitif: boolean;
  cle: boolean;
  destination: DestinationValeur;
}

export class LecteurPaquet {
  private readonly pile: Cadre[] = [];
  private etat: 'avant' | 'dedans' | 'apres' = 'avant';
  private position = 0;
  private capture: Capture | null = null;
  private readonly decodeur = new TextDecoder('utf-8', { fatal: true });

  constructor(private readonly surValeur: (destination: DestinationValeur, valeur: unknown) => void) {}

  ajouter(octets: Uint8Array): void {
    const n = octets.length;
    let i = 0;
    while (i < n) {
      if (this.capture) {
        i = this.poursuivreCapture(octets, i);
        continue;
      }
      const c = octets[i];
      if (estBlanc(c)) {
        i++;
        continue;
      }
      // A byte-order mark before the text, as editors sometimes write one.
      if (this.etat === 'avant' && this.position + i < 3 && c === [0xef, 0xbb, 0xbf][this.position + i]) {
        i++;
        continue;
      }
      this.octet(c);
      if (this.capture) continue; // the value's first byte is its capture's too
      i++;
    }
    this.position += n;
  }

  /** Throws unless the whole package has been read. */
  terminer(): void {
    if (this.etat !== 'apres') throw invalide(this.etat === 'avant' ? 'fichier vide' : 'fichier tronqué');
  }

  private octet(c: number): void {
    if (this.etat === 'apres') throw invalide('texte après le paquet');
    if (this.etat === 'avant') {
      if (c !== 0x7b) throw invalide("ce n'est pas un objet JSON");
      this.etat = 'dedans';
      this.pile.push({ genre: 'racine', etat: 'debut', cle: '', vues: new Set() });
      return;
    }
    const cadre = this.pile[this.pile.length - 1];
    if (cadre.genre === 'liste') {
      if (c === 0x5d && cadre.etat !== 'valeur') return this.fermer();
      if (cadre.etat === 'suite') {
        if (c !== 0x2c) throw invalide('liste mal formée');
        cadre.etat = 'valeur';
        return;
      }
      cadre.etat = 'suite';
      return this.commencerCapture(c, false, cadre.destination);
    }
    switch (cadre.etat) {
      case 'debut':
      case 'cle':
        if (c === 0x7d && cadre.etat === 'debut') return this.fermer();
        if (c !== GUILLEMET) throw invalide('nom de membre attendu');
        cadre.etat = 'deuxPoints';
        return this.commencerCapture(c, true, null);
      case 'deuxPoints':
        if (c !== 0x3a) throw invalide('« : » attendu');
        cadre.etat = 'valeur';
        return;
      case 'suite':
        if (c === 0x7d) return this.fermer();
        if (c !== 0x2c) throw invalide('objet mal formé');
        cadre.etat = 'cle';
        return;
      case 'valeur': {
        cadre.etat = 'suite';
        if (cadre.genre === 'racine' && cadre.cle === 'tables' && c === 0x7b) {
          this.pile.push({ genre: 'tables', etat: 'debut', cle: '', vues: new Set() });
        } else if (cadre.genre === 'racine' && cadre.cle === 'tombstones' && c === 0x5b) {
          this.pile.push({ genre: 'liste', etat: 'debut', destination: 'tombstones' });
        } else if (cadre.genre === 'tables' && c === 0x5b) {
          this.pile.push({ genre: 'liste', etat: 'debut', destination: moduleParTable(cadre.cle) ? { table: cadre.cle } : null });
        } else {
          this.commencerCapture(c, false, null);
        }
      }
    }
  }

  private fermer(): void {
    this.pile.pop();
    if (this.pile.length === 0) this.etat = 'apres';
  }

  private commencerCapture(c: number, cle: boolean, destination: DestinationValeur): void {
    const primitif = c === 0x2d || (c >= 0x30 && c <= 0x39) || c === 0x74 || c === 0x66 || c === 0x6e;
    if (!primitif && c !== GUILLEMET && c !== 0x7b && c !== 0x5b) throw invalide('valeur attendue');
    this.capture = { morceaux: [], longueur: 0, profondeur: 0, chaine: false, echappe: false, primitif, cle, destination };
  }

  /** Reads the captured value on from `debut`; returns where reading stopped. */
  private poursuivreCapture(octets: Uint8Array, debut: number): number {
    const k = this.capture as Capture;
    const n = octets.length;
    let i = debut;
    let fin = -1;
    if (k.primitif) {
      for (; i < n; i++) {
        const c = octets[i];
        if (c === 0x2c || c === 0x5d || c === 0x7d || estBlanc(c)) {
          fin = i;
          break;
        }
      }
    } else {
      let { profondeur, chaine, echappe } = k;
      for (; i < n; i++) {
        const c = octets[i];
        if (chaine) {
          if (echappe) echappe = false;
          else if (c === BARRE) echappe = true;
          else if (c === GUILLEMET) chaine = false;
          else continue;
        } else if (c === GUILLEMET) chaine = true;
        else if (c === 0x7b || c === 0x5b) profondeur++;
        else if (c === 0x7d || c === 0x5d) profondeur--;
        if (!chaine && profondeur === 0) {
          fin = i + 1;
          break;
        }
      }
      k.profondeur = profondeur;
      k.chaine = chaine;
      k.echappe = echappe;
    }
    const bout = fin < 0 ? n : fin;
    k.longueur += bout - debut;
    if (k.longueur > LIMITE_VALEUR_PAQUET) throw invalide('valeur trop volumineuse');
    // A piece that stays while the file is read on is copied: the slice it lies in can then go.
    if (bout > debut) k.morceaux.push(fin < 0 ? octets.slice(debut, bout) : octets.subarray(debut, bout));
    if (fin < 0) return n;
    this.capture = null;
    this.livrer(k);
    return fin;
  }

  private livrer(k: Capture): void {
    let octets: Uint8Array;
    if (k.morceaux.length === 1) octets = k.morceaux[0];
    else {
      octets = new Uint8Array(k.longueur);
      let p = 0;
      for (const m of k.morceaux) {
        octets.set(m, p);
        p += m.length;
      }
    }
    let valeur: unknown;
    try {
      valeur = JSON.parse(this.decodeur.decode(octets));
    } catch {
      throw invalide('valeur illisible');
    }
    if (!k.cle) return this.surValeur(k.destination, valeur);
    const cadre = this.pile[this.pile.length - 1] as Extract<Cadre, { vues: Set<string> }>;
    const cle = valeur as string;
    // A member named twice would leave it to the reader which one counts.
    if ((cadre.genre === 'tables' || cle === 'tables' || cle === 'tombstones') && cadre.vues.has(cle)) throw invalide(`« ${cle} » en double`);
    cadre.vues.add(cle);
    cadre.cle = cle;
  }
}

const idValide = (f: unknown): f is FicheModule =>
  estObjet(f) && (typeof f.id === 'string' ? f.id !== '' : typeof f.id === 'number' && Number.isFinite(f.id));

async function parcourir(
  source: SourceOctets,
  surValeur: (destination: DestinationValeur, valeur: unknown) => void,
  apresTranche: (lues: number) => Promise<void> | void,
  tranche: number,
): Promise<void> {
  const lecteur = new LecteurPaquet(surValeur);
  for (let debut = 0; debut < source.size; debut += tranche) {
    const fin = Math.min(debut + tranche, source.size);
    lecteur.ajouter(await lireTranche(source, debut, fin));
    await apresTranche(fin);
  }
  lecteur.terminer();
}

/** What the first reading keeps of a package it found sound. */
export interface ApercuPaquet {
  tombstones: Tombstone[];
  /** Records listed in module tables. */
  total: number;
}

export interface LotPaquet {
  table: string;
  fiches: FicheModule[];
}

/**
 * Reads the whole package and throws on the first fault: not a package, a
 * record without an id, a tombstone that is not an object, a truncated file.
 * Only the tombstones are kept.
 */
export async function verifierPaquet(
  source: SourceOctets,
  surLecture: (lus: number, total: number) => void = () => undefined,
  tranche: number = TRANCHE_LECTURE_PAQUET,
): Promise<ApercuPaquet> {
  const tombstones: Tombstone[] = [];
  let total = 0;
  await parcourir(
    source,
    (destination, valeur) => {
      if (destination === 'tombstones') {
        if (!estObjet(valeur)) throw new Error('Suppression illisible dans le paquet.');
        if (tombstones.length >= LIMITE_TOMBSTONES_PAQUET) throw invalide('trop de suppressions');
        tombstones.push(valeur as Tombstone);
      } else if (destination) {
        if (!idValide(valeur)) throw new Error(`Fiche sans identifiant dans ${destination.table}.`);
        total++;
      }
    },
    (lus) => surLecture(lus, source.size),
    tranche,
  );
  return { tombstones, total };
}

/**
 * The package's records in lots of one table each, in file order. Meant for a
 * package `verifierPaquet` found sound: it checks nothing of its own.
 */
export async function* lotsPaquet(
  source: SourceOctets,
  taille: number = LOT_PAQUET_LU,
  tranche: number = TRANCHE_LECTURE_PAQUET,
): AsyncGenerator<LotPaquet> {
  const prets: LotPaquet[] = [];
  let courant: LotPaquet | null = null;
  const surValeur = (destination: DestinationValeur, valeur: unknown) => {
    if (destination === null || destination === 'tombstones') return;
    if (!courant || courant.table !== destination.table || courant.fiches.length >= taille) {
      courant = { table: destination.table, fiches: [] };
      prets.push(courant);
    }
    courant.fiches.push(valeur as FicheModule);
  };
  const lecteur = new LecteurPaquet(surValeur);
  for (let debut = 0; debut < source.size; debut += tranche) {
    lecteur.ajouter(await lireTranche(source, debut, Math.min(debut + tranche, source.size)));
    // The lot still filling stays for the next slice.
    while (prets.length > 1) yield prets.shift() as LotPaquet;
  }
  lecteur.terminer();
  yield* prets;
}
