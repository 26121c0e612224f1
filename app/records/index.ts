// Record engine: public face. Other folders import from here only.
export * from './produit';
