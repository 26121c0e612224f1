// Module screen: public face.
export { EcranModule } from './EcranModule';
export type { ProprietesEcranModule, VueModule } from './EcranModule';
export type { ChangementExterne, OnMutationExterne, ReponseMutationExterne } from './ecriture';
export type { TablesExternes } from './donnees';
