// Counter documents: receipts and device labels for the shop's small printers.
export * from './preferences';
export * from './modele';
export { pageComptoir, hauteurContenuMm, coteQrMm, PX_PAR_MM } from './page';
export { imprimerComptoir } from './impression';
