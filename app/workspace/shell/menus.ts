// Administration entries of the three navigation surfaces, each with its own
// wording, filtered by the session's rights.

import type { Droits } from '../../access';
import type { CleEcran } from './registre';

export type Surface = 'tiroirModules' | 'tiroirPlus' | 'barreLaterale';

export interface EntreeMenu {
  ecran: CleEcran;
  icone: string;
  testId: string;
  libelle: Record<Surface, string>;
  /** The right that opens it; such entries never show in collaborator mode. */
  droit?: keyof Droits;
}

const ENTREES: readonly EntreeMenu[] = [
  {
    ecran: 'parametres',
    icone: 'parametres',
    testId: 'drawer-parametres',
    droit: 'peutGererParametres',
    libelle: { tiroirModules: 'Paramètres', tiroirPlus: 'Paramètres', barreLaterale: '' },
  },
  {
    ecran: 'equipe',
    icone: 'equipe',
    testId: 'nav-equipe',
    droit: 'peutGererEquipe',
    libelle: { tiroirModules: 'Équipe & Wi-Fi', tiroirPlus: 'Équipe & Wi-Fi', barreLaterale: 'Équipe' },
  },
  {
    ecran: 'journal',
    icone: 'journal',
    testId: 'nav-journal',
    droit: 'peutVoirAudit',
    libelle: { tiroirModules: 'Journal SHA-256', tiroirPlus: 'Audit SHA-256', barreLaterale: 'Audit' },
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
    .filter((e) => !e.droit || (!modeCollaborateur && droits[e.droit]))
    .map((entree) => ({ entree, libelle: entree.libelle[surface] }));
}
