// Training: public face. Quizzes, grading and titles are plain logic; the
// screen lives behind ecrans/.
export { genererQuestions, NOMBRE_QUESTIONS, POINTS_PAR_QUESTION, type QuestionQuiz } from './questions';
export {
  SEUIL_REUSSITE,
  MESSAGE_QUIZ_INCOMPLET,
  estReussi,
  idLigneFormation,
  noterEvaluation,
  referenceCertificat,
  referenceDiplome,
  resultatsApprenant,
  type LigneFormation,
  type Reponses,
  type ResultatModule,
  type ResultatNotation,
} from './notation';
export { modulesReussis, titreCertificat, titreDiplome } from './titres';
export { chargerFormation, evaluerModule, type DonneesFormation } from './depot';
