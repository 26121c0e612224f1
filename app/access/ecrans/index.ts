// Accounts and access: screens and hooks. Logic lives on the folder's own face.
export { AssistantProprietaire } from './AssistantProprietaire';
export { EcranVerrou } from './EcranVerrou';
export { useSurveillanceInactivite, REGLE_PROPRIETAIRE, type RegleInactivite } from './useInactivite';
export { EcranEquipe, PREFIXE_SAISIE_EQUIPE } from './EcranEquipe';
