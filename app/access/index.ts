// Accounts and access: public face. Other folders import from here only.
export * from './hachage';
