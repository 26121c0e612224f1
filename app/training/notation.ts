// Grading a quiz and keeping the learner's best result: pure rules, the store
// is read before and written after by the caller.
import { EDITEUR, dateDuJour, type DescripteurModule } from '../records';
import { NOMBRE_QUESTIONS, POINTS_PAR_QUESTION, genererQuestions } from './questions';

export const SEUIL_REUSSITE = 14;

export type EtatFormation = 'reussi' | 'en_cours';

/** One row of the `formation` table: one learner on one module. */
export interface LigneFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: EtatFormation;
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** What the screen knows of a module for the learner; every part may be missing. */
export interface ResultatModule {
  note?: number;
  dateReussite?: string;
  dateDelivrance?: string;
  reference?: string;
}

/** Answers by question position: the chosen option's index, or nothing yet. */
export type Reponses = readonly (number | undefined)[];

export type ResultatNotation =
  | { ok: false; message: string }
  | { ok: true; ligne: LigneFormation; resultat: ResultatModule; score: number; note: number; message: string };

export const MESSAGE_QUIZ_INCOMPLET = `Répondez à l'ensemble des ${NOMBRE_QUESTIONS} questions avant de valider votre évaluation.`;

const quatreChiffres = (maintenantMs: number) => String(Math.trunc(maintenantMs)).slice(-4).padStart(4, '0');

/** For example CERT-ATL-MODULE1-4285: the last four digits of the time in milliseconds. */
export function referenceCertificat(moduleId: string, maintenantMs: number = Date.now()): string {
  return `CERT-${EDITEUR.codeProduit}-${moduleId.toUpperCase()}-${quatreChiffres(maintenantMs)}`;
}

export function referenceDiplome(maintenantMs: number = Date.now()): string {
  return `DIPL-${EDITEUR.codeProduit}-${quatreChiffres(maintenantMs)}`;
}

export function idLigneFormation(apprenant: string, moduleId: string): string {
  return `${apprenant}::${moduleId}`;
}

export function estReussi(note: number | undefined): boolean {
  return typeof note === 'number' && note >= SEUIL_REUSSITE;
}

/**
 * Grades the answers against the module's questions and folds the mark into the
 * stored result: the best mark is kept, the reference and the first-pass dates
 * never change once set.
 */
export function noterEvaluation(
  module: DescripteurModule,
  reponses: Reponses,
  apprenant: string,
  stocke: ResultatModule | undefined,
  maintenant: Date = new Date(),
): ResultatNotation {
  const questions = genererQuestions(module);
  const repondues = questions.filter((_, i) => typeof reponses[i] === 'number').length;
  if (repondues < questions.length) return { ok: false, message: MESSAGE_QUIZ_INCOMPLET };

  const score = questions.filter((q, i) => reponses[i] === q.bonneIndex).length;
  const note = score * POINTS_PAR_QUESTION;
  const meilleure = Math.max(stocke?.note ?? 0, note);
  const aujourdhui = dateDuJour(maintenant);
  const reference = stocke?.reference || referenceCertificat(module.id, maintenant.getTime());
  const reussi = estReussi(meilleure);
  const dateReussite = reussi ? stocke?.dateReussite || aujourdhui : stocke?.dateReussite;
  const dateDelivrance = reussi ? stocke?.dateDelivrance || aujourdhui : stocke?.dateDelivrance;

  const ligne: LigneFormation = {
    id: idLigneFormation(apprenant, module.id),
    apprenant_id: apprenant,
    module_id: module.id,
    etat: reussi ? 'reussi' : 'en_cours',
    note: meilleure,
    reference,
    ...(dateReussite ? { date_reussite: dateReussite } : {}),
    ...(dateDelivrance ? { date_delivrance: dateDelivrance } : {}),
  };
  const message = estReussi(note)
    ? `Évaluation réussie pour « ${module.nom} » : ${note}/20 (${score}/${NOMBRE_QUESTIONS} bonnes réponses). Certificat officiel débloqué !`
    : `Note obtenue : ${note}/20 (${score}/${NOMBRE_QUESTIONS}). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { ok: true, ligne, resultat: resultatDeLigne(ligne), score, note, message };
}

export function resultatDeLigne(ligne: Partial<Record<keyof LigneFormation, unknown>>): ResultatModule {
  const texte = (v: unknown) => (typeof v === 'string' ? v : undefined);
  return {
    note: typeof ligne.note === 'number' && Number.isFinite(ligne.note) ? ligne.note : undefined,
    dateReussite: texte(ligne.date_reussite),
    dateDelivrance: texte(ligne.date_delivrance),
    reference: texte(ligne.reference),
  };
}

/** The learner's results by module id, from the stored rows as they are (anything may be in them). */
export function resultatsApprenant(lignes: readonly Record<string, unknown>[], apprenant: string): Record<string, ResultatModule> {
  const resultats: Record<string, ResultatModule> = {};
  for (const ligne of lignes) {
    if (ligne.apprenant_id !== apprenant || typeof ligne.module_id !== 'string') continue;
    resultats[ligne.module_id] = resultatDeLigne(ligne);
  }
  return resultats;
}
