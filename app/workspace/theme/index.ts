// Theme and form display preferences, per computer and per account.
export * from './theme';
export * from './affichage';
