// Encrypted backups and sync packages: public face (logic only; the backup
// dialog lives with the settings screen, the package buttons with the team screen).
export * from './operations';
export type { ConflitPaquet, ProgressionPaquet } from '../records';
export * from './auto';
