// Administration entries of the three navigation surfaces, each with its own
// wording, filtered by the session's rights.

import type { Droits } from '../../access';
import { ecranAutorise } from './navigation';
import type { CleEcran } from './registre';

export type Surface = 'tiroirModules' | 'tiroirPlus' | 'barreLaterale';

export interface EntreeMenu {
  ecran: CleEcran;
  icone: string;
  testId: string;
  libelle: Record<Surface, string>;
}

const ENTREES: readonly EntreeMenu[] = [
  {
    ecran: 'parametres',
    icone: 'parametres',
    testId: 'drawer-parametres',
    libelle: { tiroirModules: 'Paramètres', tiroirPlus: 'Paramètres', barreLaterale: '' },
  },
  {
    ecran: 'equipe',
    icone: 'equipe',
    testId: 'nav-equipe',
    libelle: { tiroirModules: 'Équipe & Wi-Fi', tiroirPlus: 'Équipe & Wi-Fi', barreLaterale: 'Équipe' },
  },
  {
    ecran: 'journal',
    icone: 'journal',
    testId: 'nav-journal',
    libelle: { tiroirModules: 'Journal SHA-256', tiroirPlus: 'Audit SHA-256', barreLaterale: 'Audit' },
  },
  {
    ecran: 'rapports',
    icone: 'rapports',
    testId: 'nav-rapports',
    libelle: { tiroirModules: 'Rapports', tiroirPlus: 'Rapports', barreLaterale: 'Rapports' },
  },
  {
    ecran: 'formation',
    icone: 'formation',
    testId: 'nav-formation',
    libelle: { tiroirModules: 'Formation', tiroirPlus: 'Formation', barreLaterale: 'Formation' },
  },
  {
    ecran: 'aide',
    icone: 'aide',
    testId: 'nav-aide',
    libelle: { tiroirModules: 'Aide interactive', tiroirPlus: 'Aide', barreLaterale: 'Aide' },
  },
  {
    ecran: 'apropos',
    icone: 'info',
    testId: 'nav-apropos',
    libelle: { tiroirModules: 'À propos', tiroirPlus: 'À propos', barreLaterale: 'À propos' },
  },
];

export function entreesAdministration(surface: Surface, droits: Droits, modeCollaborateur: boolean): { entree: EntreeMenu; libelle: string }[] {
  return ENTREES.filter((e) => e.libelle[surface] !== '')
    .filter((e) => ecranAutorise(e.ecran, droits, modeCollaborateur))
    .map((entree) => ({ entree, libelle: entree.libelle[surface] }));
}
