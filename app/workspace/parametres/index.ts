export { EcranParametres } from './EcranParametres';
export { DialogueSauvegarde, type DemandeSauvegarde } from './DialogueSauvegarde';
