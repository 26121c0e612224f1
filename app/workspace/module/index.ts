// Module screen: public face.
export { EcranModule } from './EcranModule';
export { prelireModule } from './prelecture';
export type { ProprietesEcranModule, VueModule } from './EcranModule';
export type { ChangementExterne, OnMutationExterne, ReponseMutationExterne } from '../../lan';
export type { TablesExternes } from './donnees';
export { SelecteurOrientation } from './SelecteurOrientation';
export { ChampDate } from './formulaire/ChampDate';
