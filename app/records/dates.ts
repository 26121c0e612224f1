// Dates typed, stored and shown as JJ/MM/AAAA.

export interface ResultatDate {
  valide: boolean;
  erreur?: string;
  /** AAAA-MM-JJ, present when a complete date was found valid. */
  iso?: string;
}

export const MESSAGES_DATE = {
  format: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).',
  mois: 'Le mois doit être compris entre 01 et 12.',
  annee: "L'année doit être comprise entre 1900 et 2100.",
  jour: 'Le jour doit être compris entre 01 et 31.',
  obligatoire: 'La date est obligatoire (format JJ/MM/AAAA).',
  inexistante: (texte: string) => `La date ${texte} n'existe pas dans le calendrier.`,
} as const;

const deux = (n: number) => String(n).padStart(2, '0');

function joursDansMois(annee: number, mois: number): number {
  // Day 0 of the next month is the last day of this one (UTC: no DST surprises).
  return new Date(Date.UTC(annee, mois, 0)).getUTCDate();
}

export function analyserDate(texte: string): ResultatDate {
  const t = String(texte ?? '').trim();
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { valide: false, erreur: MESSAGES_DATE.format };
  const [, jj, mm, aaaa] = m;
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGES_DATE.mois };
  if (annee < 1900 || annee > 2100) return { valide: false, erreur: MESSAGES_DATE.annee };
  if (jour < 1 || jour > joursDansMois(annee, mois)) return { valide: false, erreur: MESSAGES_DATE.inexistante(t) };
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

export function isoVersDate(texte: string): string {
  const m = DEBUT_ISO.exec(texte ?? '');
  return m ? `${m[3]}/${m[2]}/${m[1]}` : texte;
}

/** Today in the device's local time zone. */
export function dateDuJour(maintenant: Date = new Date()): string {
  return `${deux(maintenant.getDate())}/${deux(maintenant.getMonth() + 1)}/${maintenant.getFullYear()}`;
}

/** Part of a JJ/MM/AAAA text to select for a caret position: [start, end). */
export function segmentDate(position: number): [number, number] {
  if (position <= 2) return [0, 2];
  if (position <= 5) return [3, 5];
  return [6, 10];
}

export function masquerDate(texte: string): string {
  const t = String(texte ?? '').trim();
  if (DEBUT_ISO.test(t)) return isoVersDate(t);
  const chiffres = t.replace(/\D/g, '').slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

export function validerDateEnCours(texte: string, obligatoire = false): ResultatDate {
  const t = String(texte ?? '').trim();
  if (t === '') return obligatoire ? { valide: false, erreur: MESSAGES_DATE.obligatoire } : { valide: true };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGES_DATE.jour };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGES_DATE.mois };
  }
  if (t.length === 10) return analyserDate(t);
  return { valide: true };
}
