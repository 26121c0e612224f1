// Record engine: public face. Other folders import from here only.
export * from './produit';
export * from './catalogue-types';
export * from './catalogue';
export { lireOperande, STATUT_ANNULEE } from './catalogue-regles';
export * from './cles';
export * from './dates';
export * from './empreinte';
export * from './ids';
export * from './pays';
export * from './profil';
