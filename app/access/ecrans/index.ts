export { AssistantProprietaire } from './AssistantProprietaire';
export { EcranVerrou } from './EcranVerrou';
export { useSurveillanceInactivite } from './useInactivite';
export { EcranEquipe } from './EcranEquipe';
