import { describe, expect, it } from 'vitest';

import { droitsDuRole } from '../../access/roles';
import { entreesAdministration, type Surface } from './menus';

describe('entreesAdministration', () => {
  const cas: [Surface, string, boolean, string[]][] = [
    ['tiroirModules', 'proprietaire', false, ['Paramètres', 'Équipe & Wi-Fi', 'Journal SHA-256', 'Rapports', 'Formation', 'Aide interactive', 'À propos']],
    ['tiroirPlus', 'proprietaire', false, ['Paramètres', 'Équipe & Wi-Fi', 'Audit SHA-256', 'Rapports', 'Formation', 'Aide', 'À propos']],
    ['barreLaterale', 'proprietaire', false, ['Équipe', 'Audit', 'Rapports', 'Formation', 'Aide', 'À propos']],
    ['tiroirModules', 'gestionnaire', false, ['Journal SHA-256', 'Rapports', 'Formation', 'Aide interactive', 'À propos']],
    ['barreLaterale', 'lecteur', false, ['Formation', 'Aide', 'À propos']],
    // A collaborator never opens the owner's screens, but does open the report with its right.
    ['tiroirPlus', 'proprietaire', true, ['Rapports', 'Formation', 'Aide', 'À propos']],
    ['tiroirPlus', 'gestionnaire', true, ['Rapports', 'Formation', 'Aide', 'À propos']],
    ['tiroirPlus', 'operateur', true, ['Formation', 'Aide', 'À propos']],
    ['tiroirModules', 'inconnu', false, ['Formation', 'Aide interactive', 'À propos']],
  ];
  it.each(cas)('%s / %s / collaborateur %s', (surface, role, collab, libelles) => {
    expect(entreesAdministration(surface, droitsDuRole(role), collab).map((e) => e.libelle)).toEqual(libelles);
  });
});
