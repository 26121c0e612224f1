// Theme, form display settings, phone layout and keyboard detection.
export * from './theme';
export * from './affichage';
export * from './disposition';
export * from './clavier';
export type { StockageCle } from './stockage';
export { stockageLocal, lireCle, ecrireCle, retirerCle } from './stockage';
export * from './titre';
