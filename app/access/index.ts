export * from './roles';
export * from './comptes';
export * from './invitations';
export * from './assistant';
export * from './verrou';
