// Phone list: at most three columns with short headers, and the totals row.
import type { DescripteurChamp, DescripteurModule, ValeursFiche } from '../../records';
import { estChampArgent } from '../../records';

export type Alignement = 'gauche' | 'centre' | 'droite';

export interface ColonneTelephone {
  cle: string;
  entete: string;
  champ: DescripteurChamp;
  monetaire: boolean;
  alignement: Alignement;
}

function plat(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

const REGLES_ENTETE: Array<[(t: string) => boolean, string]> = [
  [(t) => t.startsWith('immatriculation'), 'Véhicule'],
  [(t) => t.startsWith('numero') || t.includes('n°'), 'Réf.'],
  [(t) => t.startsWith('categorie'), 'Cat.'],
  [(t) => t.startsWith('conducteur'), 'Conducteur'],
  [(t) => t.startsWith('statut'), 'Statut'],
  [(t) => t.startsWith('date'), 'Date'],
  [(t) => t.startsWith('montant reellement verse'), 'Versé'],
  [(t) => t.startsWith('montant attendu'), 'Attendu'],
  [(t) => t.startsWith('reste a verser') || t.includes('arrier'), 'Arriéré'],
  [(t) => t.startsWith('solde'), 'Solde'],
  [(t) => t.startsWith('cout total'), 'Coût'],
  [(t) => t.startsWith('montant'), 'Montant'],
  [(t) => t.startsWith('prix'), 'Prix'],
];

export function enteteCourt(libelle: string): string {
  const sansParentheses = libelle.replace(/\s*\([^()]*\)/g, '').trim();
  const t = plat(sansParentheses);
  for (const [regle, entete] of REGLES_ENTETE) if (regle(t)) return entete;
  if (sansParentheses.length <= 13) return sansParentheses;
  const premier = sansParentheses.split(/\s+/)[0];
  if (premier.length >= 4 && premier.length <= 13) return premier;
  return sansParentheses.slice(0, 12);
}

function alignementChamp(champ: DescripteurChamp, monetaire: boolean): Alignement {
  if (monetaire || champ.type === 'entier' || champ.type === 'decimal') return 'droite';
  if (champ.type === 'statut' || champ.type === 'date') return 'centre';
  return 'gauche';
}

export function colonnesTelephone(module: DescripteurModule): ColonneTelephone[] {
  const champs = module.colonnes
    .map((cle) => module.champs.find((c) => c.cle === cle))
    .filter((c): c is DescripteurChamp => c !== undefined);
  if (champs.length === 0) return [];
  const statut = champs.find((c) => c.type === 'statut');
  const argent = champs.slice(1).find((c) => estChampArgent(c, 'colonneTelephone'));
  const choisis: DescripteurChamp[] = [champs[0]];
  const place = statut ? 2 : 3;
  for (const c of champs.slice(1)) {
    if (choisis.length >= place) break;
    if (c !== statut && c !== argent) choisis.push(c);
  }
  if (argent && !choisis.includes(argent)) {
    if (choisis.length < place) choisis.push(argent);
    else if (choisis.length >= 2) choisis[choisis.length - 1] = argent;
    else choisis.push(argent);
  }
  if (statut && !choisis.includes(statut)) choisis.push(statut);
  return choisis.map((champ) => {
    const monetaire = estChampArgent(champ, 'montant') || estChampArgent(champ, 'colonneTelephone');
    return { cle: champ.cle, entete: enteteCourt(champ.libelle), champ, monetaire, alignement: alignementChamp(champ, monetaire) };
  });
}

/** Sums of the money columns over the listed records, or null when no row is due. */
export function totauxTelephone(
  colonnes: readonly ColonneTelephone[],
  fiches: readonly ValeursFiche[],
): { libelle: string; sommes: Record<string, number> } | null {
  if (fiches.length === 0 || !colonnes.some((c) => c.monetaire)) return null;
  const sommes: Record<string, number> = {};
  for (const c of colonnes) {
    if (!c.monetaire) continue;
    let total = 0;
    for (const f of fiches) {
      const v = f[c.cle];
      const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
      if (Number.isFinite(n)) total += n;
    }
    sommes[c.cle] = Math.round(total * 100) / 100;
  }
  return { libelle: `Total (${fiches.length})`, sommes };
}

