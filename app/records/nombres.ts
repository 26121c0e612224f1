// Amounts and numeric field texts.
import type { TypeChamp } from './catalogue-types';

const ESPACE_INSECABLE = '\u00a0';
const ESPACE_FINE_INSECABLE = '\u202f';

function grouper(chiffres: string, separateur: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, separateur);
}

/** A text counts only when it reads as a number as a whole. */
function lireMontant(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string' && valeur.trim() !== '') {
    const n = Number(valeur);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** "1 234 567 FCFA" with no-break spaces inside the number; halves round towards +∞. */
export function formaterMontant(montant: unknown, devise = 'FCFA'): string {
  // Math.round rounds halves upwards; `|| 0` turns the -0 of -0.4 into 0.
  const arrondi = Math.round(lireMontant(montant)) || 0;
  const chiffres = grouper(Math.abs(arrondi).toFixed(0), ESPACE_INSECABLE);
  return `${arrondi < 0 ? '-' : ''}${chiffres} ${devise}`;
}

/** Text shown in a numeric form field; raw while the field has focus. */
export function formaterNombreSaisie(valeur: unknown, type: TypeChamp, focus = false): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  if (focus) return String(valeur);
  const nettoye = String(valeur).replace(/\s/g, '').replace(',', '.');
  const n = nettoye === '' ? NaN : Number(nettoye);
  if (!Number.isFinite(n)) return String(valeur);
  if (type === 'decimal') {
    const [entiere, fraction] = Math.abs(n).toFixed(4).split('.');
    const decimales = fraction.replace(/0+$/, '');
    const texte = grouper(entiere, ESPACE_FINE_INSECABLE) + (decimales ? `,${decimales}` : '');
    return (n < 0 && /[1-9]/.test(entiere + decimales) ? '-' : '') + texte;
  }
  if (type === 'entier' || type === 'montant') {
    return (n < 0 ? '-' : '') + grouper(Math.trunc(Math.abs(n)).toFixed(0), ESPACE_FINE_INSECABLE);
  }
  return String(valeur);
}

/** What a numeric field stores for a typed text: a number, or '' when nothing usable was typed. */
export function lireNombreSaisie(texte: string, decimal = false): number | '' {
  const nettoye = String(texte ?? '').replace(/\s/g, '').replace(',', '.');
  const garde = nettoye.replace(decimal ? /[^0-9.-]/g : /[^0-9-]/g, '');
  if (garde === '' || garde === '-' || garde === '.' || garde === '-.') return '';
  const n = Number(garde);
  return Number.isFinite(n) ? n : '';
}
