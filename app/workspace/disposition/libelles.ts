// Label shortener: turns a long explanatory field label into a short form
// label, placeholder, hint, tooltip and a width estimate.
import { estChampArgent } from '../../records';
import type { ChampDisposable, DescriptionLibelle } from './types';
import { REMPLACEMENTS_LIBELLES } from './remplacements';

const CODES_DEVISE = ['FCFA', 'XAF', 'XOF', 'CDF', 'USD', 'EUR', 'F CFA'];
const DEVISES_LOCALES = /FCFA|XAF|XOF|CDF/i;
const TELEPHONE_EXEMPLE = '+242 06 123 45 67';

const ACCENTS: Record<string, string> = {
  é: '[ée]', è: '[èe]', ê: '[êe]', ë: '[ëe]', à: '[àa]', â: '[âa]', ô: '[ôo]',
  û: '[ûu]', ù: '[ùu]', î: '[îi]', ï: '[ïi]', ç: '[çc]',
};

function echapper(c: string): string {
  return /[.*+?^${}()|[\]\\]/.test(c) ? '\\' + c : c;
}

// Pattern text → regex source where accented letters also match their plain
// form and an apostrophe matches the straight or the typographic one.
export function motifSouple(texte: string): string {
  let source = '';
  for (const c of texte) {
    const bas = c.toLowerCase();
    if (ACCENTS[bas]) source += ACCENTS[bas];
    else if (c === "'" || c === '’') source += "['’]";
    else source += echapper(c);
  }
  return source;
}

const DEBUT_MOT = '(?<![\\p{L}\\p{N}_])';
const FIN_MOT = '(?![\\p{L}\\p{N}_])';

function debut(motif: string): RegExp {
  return new RegExp(DEBUT_MOT + motif, 'giu');
}
function mot(motif: string): RegExp {
  return new RegExp(DEBUT_MOT + motif + FIN_MOT, 'giu');
}

const GROUPE_DEVISE = '\\([^()]*(?:FCFA|XAF|XOF|CDF|USD|EUR|F CFA)[^()]*\\)';

const REECRITURES: Array<[RegExp, string]> = [
  [new RegExp('\\s*' + GROUPE_DEVISE, 'giu'), ''],
  [/\s*\([^()]*\)/gu, ''],
  [debut(motifSouple("Numéro d'")), 'N° '],
  [debut(motifSouple('Numéro de la ')), 'N° '],
  [debut(motifSouple('Numéro du ')), 'N° '],
  [debut(motifSouple('Numéro de ')), 'N° '],
  [debut(motifSouple('Numéro ')), 'N° '],
  [debut(motifSouple("Date d'expiration ") + '(?:' + motifSouple("de l'") + '|de la |du )?'), 'Fin '],
  [debut(motifSouple('Date de mise en ')), 'Date '],
  [debut(motifSouple('Date prévue de ')), 'Date '],
  [debut('Montant total '), 'Total '],
  [debut(motifSouple('Montant restant à ')), 'Reste à '],
  [debut('Montant du '), ''],
  [debut('Montant de la '), ''],
  [debut('Montant des '), ''],
  [debut(motifSouple('Quantité totale ')), 'Qté '],
  [debut('Nombre total de '), 'Nb '],
  [debut('Nombre de '), 'Nb '],
  [debut(motifSouple('Référence ') + '(?:du |de la |' + motifSouple("d'") + ')?'), 'Réf. '],
  [debut(motifSouple('récapitulative ')), ''],
  [debut(motifSouple('déductibles admises')), 'déductibles'],
  [debut(motifSouple('réelle du ')), ''],
  [mot(motifSouple('calculé') + 'e?'), ''],
  [debut('actuellement '), ''],
  [mot(motifSouple('concerné') + '(?:e|s|es)?'), ''],
  [mot('officiel(?:le)?'), ''],
  [mot(motifSouple('constaté') + 'e?s?'), ''],
  [mot(motifSouple('enregistré') + 'e?s?'), ''],
  [/ {2,}/g, ' '],
];

const MOTS_VIDES_FINAUX = new Set(['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'et', 'ou', 'en', 'à', 'pour']);

export function sansAccents(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

function cleComparaison(texte: string): string {
  return sansAccents(texte).toLowerCase().replace(/[’]/g, "'").replace(/\s+/g, ' ').trim();
}

function majusculeInitiale(texte: string): string {
  return texte ? texte.charAt(0).toUpperCase() + texte.slice(1) : texte;
}

function remplacementTable(base: string, complet: string): string | null {
  const a = cleComparaison(base);
  const b = cleComparaison(complet);
  for (const [motif, court] of REMPLACEMENTS_LIBELLES) {
    const m = cleComparaison(motif);
    if (m === a || m === b) return court;
  }
  return null;
}

function raccourcir(base: string): string {
  let texte = base;
  for (const [motif, remplacement] of REECRITURES) texte = texte.replace(motif, remplacement);
  if (texte.length > 24) {
    const coupe = texte.search(/[,;:]/);
    if (coupe >= 0) texte = texte.slice(0, coupe);
  }
  texte = majusculeInitiale(texte.trim());
  if (texte.length > 22) {
    let garde = '';
    for (const m of texte.split(' ').filter(Boolean)) {
      const candidat = garde ? garde + ' ' + m : m;
      if (candidat.length <= 22 || garde.length < 6) garde = candidat;
      else break;
    }
    if (garde.length >= 5) {
      const mots = garde.split(' ');
      const dernier = mots[mots.length - 1].toLowerCase().replace('’', "'");
      if (mots.length > 1 && MOTS_VIDES_FINAUX.has(dernier)) mots.pop();
      texte = mots.join(' ');
    }
  }
  return texte || base;
}

function retirerGroupesDevise(texte: string, devise: string): string {
  const codes = [devise, ...CODES_DEVISE].map((c) => echapper2(c.trim())).filter(Boolean);
  const exact = new RegExp('\\s*\\(\\s*(?:' + codes.join('|') + ')\\s*\\)', 'giu');
  return texte
    .replace(exact, '')
    .replace(/\s*\([^()]*\)/gu, (g) => (DEVISES_LOCALES.test(g) ? '' : g))
    .replace(/ {2,}/g, ' ')
    .trim();
}

function echapper2(texte: string): string {
  return texte.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const LARGEUR_092 = new Set(['M', 'W', '@', '#', '%']);
const LARGEUR_078 = new Set(['m', 'w']);
const LARGEUR_032 = new Set(['i', 'l', '1', '!', '.', ',', ';', ':', "'", '’', '|', '(', ')', '[', ']', ' ']);
const LARGEUR_042 = new Set(['f', 'r', 't', 'j', '-', '/']);
const MAJUSCULES_ACCENTUEES = 'ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ';

export function estimerLargeurEm(texte: string): number {
  let total = 0;
  for (const c of texte) {
    if (LARGEUR_092.has(c)) total += 0.92;
    else if ((c >= 'A' && c <= 'Z') || MAJUSCULES_ACCENTUEES.includes(c)) total += 0.68;
    else if (LARGEUR_078.has(c)) total += 0.78;
    else if (LARGEUR_032.has(c)) total += 0.32;
    else if (LARGEUR_042.has(c)) total += 0.42;
    else total += 0.56;
  }
  return Math.round(total * 100) / 100;
}

function estTelephone(cle: string): boolean {
  return /telephone|tel|whatsapp/i.test(cle);
}

export function decrireLibelle(champ: ChampDisposable, devise = 'FCFA'): DescriptionLibelle {
  const labelComplet = (champ.libelle ?? champ.cle).trim() || champ.cle;
  const groupe = /\(([^()]*)\)/.exec(labelComplet);
  const note = groupe ? groupe[1].trim() : '';
  const base = labelComplet
    .replace(/\s*\(\s*(?:FCFA|XAF|XOF|CDF|USD|EUR|F CFA)\s*\)/giu, '')
    .trim();

  const court = remplacementTable(base, labelComplet) ?? raccourcir(base);
  const monetaire = estChampArgent(champ, 'libelle');
  let label = retirerGroupesDevise(court, devise);
  if (monetaire) label += ' (' + devise + ')';

  const largeurEmEstimee = estimerLargeurEm(label + (champ.obligatoire ? ' *' : ''));
  const type = champ.type;
  const typeCompatible =
    ['date', 'montant', 'entier', 'decimal', 'calcule', 'statut'].includes(type) ||
    (type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
    (type === 'texte' && champ.court === true);
  const compatibleDemiColonne = largeurEmEstimee <= 8.6 && type !== 'textarea' && typeCompatible;

  const courtMinuscule = court.toLowerCase();
  let placeholder: string;
  if (type === 'montant') placeholder = 'Ex. 25 000';
  else if (type === 'entier') placeholder = 'Ex. 1';
  else if (estTelephone(champ.cle)) placeholder = 'Ex. ' + TELEPHONE_EXEMPLE;
  else if (type === 'textarea') placeholder = 'Précisions ou notes (facultatif)';
  else placeholder = 'Saisir ' + courtMinuscule;

  let hint: string;
  if (note && !['fcfa', 'xaf', 'xof', 'cdf', 'auto'].includes(note.toLowerCase())) hint = majusculeInitiale(note);
  else if (type === 'montant') hint = 'Chiffres uniquement (espaces auto)';
  else if (type === 'calcule') hint = 'Calcul automatique en temps réel';
  else if (type === 'select' || type === 'statut') hint = 'Choisir une option';
  else if (type === 'textarea') hint = 'Notes facultatives';
  else hint = 'Renseigner : ' + courtMinuscule;

  return {
    label,
    labelComplet,
    placeholder,
    hint,
    tooltip: labelComplet + ' — ' + hint,
    largeurEmEstimee,
    compatibleDemiColonne,
  };
}
