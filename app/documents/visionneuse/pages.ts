// What the A4 viewer shows, without React: how rows fall into pages, which
// page closes the document, the page texts and the zoom arithmetic.
import { LIBELLES_COURTS_ORIENTATION, LIBELLES_ORIENTATION } from '../formats';
import type { AlignementH, ModeleDocument, Orientation } from '../types';

/** The on-screen sheet cuts rows by a fixed count instead of measuring them. */
export const LIGNES_PAR_PAGE: Readonly<Record<Orientation, number>> = { portrait: 16, landscape: 10 };

/** A4 drawn at 96 px per inch: 210 × 297 mm. */
export const FEUILLE_PX: Readonly<Record<Orientation, { largeur: number; hauteur: number }>> = {
  portrait: { largeur: 794, hauteur: 1123 },
  landscape: { largeur: 1123, hauteur: 794 },
};

export const DIMENSIONS_MM: Readonly<Record<Orientation, string>> = {
  portrait: '210 × 297 mm',
  landscape: '297 × 210 mm',
};

export interface PageVisionneuse {
  /** From 1. */
  numero: number;
  /** Index in the model's rows of this page's first row, for the cell styles and the zebra. */
  debut: number;
  lignes: string[][];
  /** Totals and signature go on the last page only. */
  derniere: boolean;
}

export function decouperPages(lignes: readonly string[][], orientation: Orientation): PageVisionneuse[] {
  const taille = LIGNES_PAR_PAGE[orientation] ?? LIGNES_PAR_PAGE.portrait;
  const nombre = Math.max(1, Math.ceil(lignes.length / taille));
  return Array.from({ length: nombre }, (_, i) => ({
    numero: i + 1,
    debut: i * taille,
    lignes: lignes.slice(i * taille, (i + 1) * taille),
    derniere: i === nombre - 1,
  }));
}

export function textePage(numero: number, total: number): string {
  return `Page ${numero} / ${total}`;
}

export function textePiedFeuille(orientation: Orientation, numero: number, total: number): string {
  return `${LIBELLES_COURTS_ORIENTATION[orientation]} · ${textePage(numero, total)}`;
}

export function sousTitreFeuille(orientation: Orientation, colonnes: number): string {
  const format = `Format ${LIBELLES_ORIENTATION[orientation]} (${DIMENSIONS_MM[orientation]})`;
  return colonnes > 0 ? `${format} · ${colonnes} colonnes` : format;
}

/** Totals sit under their column; a column without alignment puts the label left and the sums right. */
export function alignementTotal(modele: Pick<ModeleDocument, 'alignements'>, colonne: number): AlignementH {
  return modele.alignements[colonne] ?? (colonne === 0 ? 'left' : 'right');
}

export function nomOrientation(orientation: Orientation): 'Portrait' | 'Paysage' {
  return orientation === 'landscape' ? 'Paysage' : 'Portrait';
}

export function statutImpression(orientation: Orientation): string {
  return `Ouverture de la boîte d'impression A4 ${nomOrientation(orientation)}…`;
}

export function statutEnregistrement(orientation: Orientation): string {
  return `Enregistrement du PDF A4 ${nomOrientation(orientation)}…`;
}

export const STATUT_PREPARATION_PARTAGE = 'Préparation du partage PDF…';
export const STATUT_PARTAGE_IMPOSSIBLE = 'Partage PDF impossible.';
export const statutFichierPret = (chemin: string) => `Fichier prêt à partager : ${chemin}`;

/** `manuel` once "−" or "+" was used: the scale then stays put on resize. */
export type ModeZoom = 'width' | 'page' | 'manuel';

export const ECHELLE_MIN = 0.2;
export const ECHELLE_MAX = 2;
export const PAS_ZOOM = 0.12;
/** Room kept around the sheet inside the stage, and the least room a fit assumes. */
const MARGE_SCENE = 20;
const PLACE_MINIMALE = 240;

const arrondi4 = (n: number) => Math.round(n * 10000) / 10000;

export function bornerEchelle(echelle: number): number {
  if (!Number.isFinite(echelle)) return 1;
  return arrondi4(Math.min(ECHELLE_MAX, Math.max(ECHELLE_MIN, echelle)));
}

const ajustement = (place: number, taille: number) =>
  arrondi4(Math.min(1, Math.max(PLACE_MINIMALE, (Number(place) || 0) - MARGE_SCENE) / taille));

export function echelleLargeur(largeurScene: number, orientation: Orientation): number {
  return bornerEchelle(ajustement(largeurScene, FEUILLE_PX[orientation].largeur));
}

export function echellePage(largeurScene: number, hauteurScene: number, orientation: Orientation): number {
  const feuille = FEUILLE_PX[orientation];
  return bornerEchelle(Math.min(ajustement(largeurScene, feuille.largeur), ajustement(hauteurScene, feuille.hauteur)));
}

/** The scale a mode gives for the stage's inner size; `manuel` keeps the current one. */
export function echellePourMode(
  mode: ModeZoom,
  scene: { largeur: number; hauteur: number },
  orientation: Orientation,
  actuelle: number,
): number {
  if (mode === 'width') return echelleLargeur(scene.largeur, orientation);
  if (mode === 'page') return echellePage(scene.largeur, scene.hauteur, orientation);
  return bornerEchelle(actuelle);
}

export function zoomer(echelle: number, sens: 1 | -1): number {
  return bornerEchelle(echelle + sens * PAS_ZOOM);
}

export function textePourcentage(echelle: number): string {
  return `${Math.round(echelle * 100)}%`;
}

/** The frame takes the scaled sheet's room so the stage scrolls over the true size. */
export function tailleCadre(echelle: number, orientation: Orientation): { largeur: number; hauteur: number } {
  const feuille = FEUILLE_PX[orientation];
  return { largeur: Math.ceil(feuille.largeur * echelle), hauteur: Math.ceil(feuille.hauteur * echelle) };
}
