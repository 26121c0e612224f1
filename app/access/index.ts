// Accounts and access: public face. Other folders import from here only.
export * from './hachage';
export * from './roles';
export * from './comptes';
export * from './invitations';
export * from './assistant';
export * from './verrou';
export * from './operations';
