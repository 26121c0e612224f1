// LAN sharing: public face (logic only; no React).
export { completerEnveloppe, ecrivainCollaborateur } from './ecrivainCollaborateur';
export type { ChangementExterne, OnMutationExterne, ReponseMutationExterne } from './ecrivainCollaborateur';
