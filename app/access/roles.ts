// Roles, their labels and rights. Every screen asks here; nothing else
// decides what a role may do.

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Droits {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

const AUCUN: Droits = {
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
};

const DROITS: Record<Role, Droits> = {
  proprietaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  gestionnaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  operateur: { ...AUCUN, peutEcrire: true },
  lecteur: AUCUN,
};

const LIBELLES: Record<Role, string> = {
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
  lecteur: 'Lecteur',
};

/** Roles the owner may give on the Équipe screen, with their choice texts. */
export const ROLES_COLLABORATEUR: readonly { role: Role; texte: string }[] = [
  { role: 'gestionnaire', texte: 'Gestionnaire (écriture + suppression + audit)' },
  { role: 'operateur', texte: 'Opérateur (saisie, sans suppression)' },
  { role: 'lecteur', texte: 'Lecteur (consultation seule)' },
];

function estRole(valeur: unknown): valeur is Role {
  // hasOwn: a stored "constructor" or "__proto__" must not reach the prototype.
  return typeof valeur === 'string' && Object.hasOwn(DROITS, valeur);
}

/** Unknown or missing roles (damaged or imported records) get no right at all. */
export function droitsDuRole(role: unknown): Droits {
  return { ...(estRole(role) ? DROITS[role] : AUCUN) };
}

export function libelleRole(role: unknown): string {
  return estRole(role) ? LIBELLES[role] : 'Lecteur';
}
