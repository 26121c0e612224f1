// Documents: public face. The document model and its preferences are plain logic.
export * from './types';
export * from './formats';
export * from './orientation';
export * from './alignement';
export * from './preferences-tableau';
export * from './mode-alignement';
export * from './mesures';
export * from './modele';
export * from './vierge';
export * from './nommage';
export * from './titre';
export * from './messages';
export * from './partage';
export * from './pdf';
export * from './impression';
export * from './comptoir';
export * from './rapport';
export type { ActionVisionneuse, ProprietesVisionneuseA4 } from './visionneuse/proprietes';
