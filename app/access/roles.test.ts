import { describe, expect, it } from 'vitest';

import { droitsDuRole, libelleRole } from './roles';

describe('droitsDuRole / libelleRole', () => {
  // [role, label, écrire, supprimer, équipe, paramètres, audit]
  const cas: [unknown, string, ...boolean[]][] = [
    ['proprietaire', 'Propriétaire', true, true, true, true, true],
    ['gestionnaire', 'Gestionnaire', true, true, false, false, true],
    ['operateur', 'Opérateur', true, false, false, false, false],
    ['lecteur', 'Lecteur', false, false, false, false, false],
    ['administrateur', 'Lecteur', false, false, false, false, false],
    ['Proprietaire', 'Lecteur', false, false, false, false, false],
    ['constructor', 'Lecteur', false, false, false, false, false],
    ['__proto__', 'Lecteur', false, false, false, false, false],
    ['', 'Lecteur', false, false, false, false, false],
    [undefined, 'Lecteur', false, false, false, false, false],
    [null, 'Lecteur', false, false, false, false, false],
  ];
  it.each(cas)('%s', (role, libelle, ...droits) => {
    const d = droitsDuRole(role);
    expect([d.peutEcrire, d.peutSupprimer, d.peutGererEquipe, d.peutGererParametres, d.peutVoirAudit]).toEqual(droits);
    expect(libelleRole(role)).toBe(libelle);
  });
  it('hands out copies the caller cannot use to widen a role', () => {
    droitsDuRole('lecteur').peutEcrire = true;
    expect(droitsDuRole('lecteur').peutEcrire).toBe(false);
  });
});
