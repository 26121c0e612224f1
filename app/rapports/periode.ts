// The report's period: a few named spans ending with the current month, or two dates.
import { lireJour } from '../records';

export { lireJour };
export type CleEtendue = 'mois' | 'mois_precedent' | '3_mois' | '12_mois' | 'annee' | 'personnalisee';

export const ETENDUES: readonly { cle: CleEtendue; libelle: string }[] = [
  { cle: 'mois', libelle: 'Ce mois' },
  { cle: 'mois_precedent', libelle: 'Mois précédent' },
  { cle: '3_mois', libelle: '3 derniers mois' },
  { cle: '12_mois', libelle: '12 derniers mois' },
  { cle: 'annee', libelle: 'Cette année' },
  { cle: 'personnalisee', libelle: 'Personnalisée' },
];

/** Days as AAAAMMJJ numbers: compared and bucketed without building dates. */
export interface Periode {
  du: number;
  au: number;
}

export const MESSAGE_PERIODE_INVALIDE = 'Période invalide : indiquez deux dates JJ/MM/AAAA, « Du » avant « Au ».';

export function jourNumero(d: Date): number {
  return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
}

function premierDuMois(annee: number, mois: number): number {
  const d = new Date(annee, mois, 1);
  return jourNumero(d);
}

function dernierDuMois(annee: number, mois: number): number {
  return jourNumero(new Date(annee, mois + 1, 0));
}

/** The period of a named span seen from `aujourdhui`; a custom one from its two dates, or null. */
export function periodeDe(cle: CleEtendue, aujourdhui: Date, du = '', au = ''): Periode | null {
  const a = aujourdhui.getFullYear();
  const m = aujourdhui.getMonth();
  switch (cle) {
    case 'mois':
      return { du: premierDuMois(a, m), au: dernierDuMois(a, m) };
    case 'mois_precedent':
      return { du: premierDuMois(a, m - 1), au: dernierDuMois(a, m - 1) };
    case '3_mois':
      return { du: premierDuMois(a, m - 2), au: dernierDuMois(a, m) };
    case '12_mois':
      return { du: premierDuMois(a, m - 11), au: dernierDuMois(a, m) };
    case 'annee':
      return { du: a * 10000 + 101, au: a * 10000 + 1231 };
    case 'personnalisee': {
      const debut = lireJour(du);
      const fin = lireJour(au);
      return debut > 0 && fin > 0 && debut <= fin ? { du: debut, au: fin } : null;
    }
  }
}

/** The months a period covers, as AAAAMM numbers, in order. */
export function moisDe(p: Periode): number[] {
  const mois: number[] = [];
  let a = Math.floor(p.du / 10000);
  let m = Math.floor(p.du / 100) % 100;
  const fin = Math.floor(p.au / 100);
  while (a * 100 + m <= fin) {
    mois.push(a * 100 + m);
    m++;
    if (m > 12) {
      m = 1;
      a++;
    }
  }
  return mois;
}

const NOMS_MOIS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

export function libelleMois(aaaamm: number): string {
  return `${NOMS_MOIS[(aaaamm % 100) - 1]} ${Math.floor(aaaamm / 100)}`;
}

/** AAAAMMJJ as JJ/MM/AAAA, or as AAAA-MM-JJ for file names. */
export function texteJour(n: number, iso = false): string {
  const a = String(Math.floor(n / 10000));
  const m = String(Math.floor(n / 100) % 100).padStart(2, '0');
  const j = String(n % 100).padStart(2, '0');
  return iso ? `${a}-${m}-${j}` : `${j}/${m}/${a}`;
}

/** AAAAMMJJ as a count of days: the difference of two is the days between them. */
export function serieJour(n: number): number {
  return Math.round(Date.UTC(Math.floor(n / 10000), (Math.floor(n / 100) % 100) - 1, n % 100) / 86_400_000);
}
