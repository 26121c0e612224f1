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
export { ouvrirBase, fermerBase, schemaBase } from './stockage/base';
export * from './stockage/journal';
export { lireTombstones, fusionnerTombstones, appliquerTombstones, MAX_TOMBSTONES, type Tombstone } from './stockage/tombstones';
export * from './stockage/fiches';
export * from './stockage/acces';
export * from './stockage/exemples';
export * from './nombres';
export { sauverProfilOrganisation } from './stockage/profil';
