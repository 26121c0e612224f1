// Screen registry: one entry per screen key, fixed at build time. The shell
// reads the title, the bar flags and the right; the rest records the
// navigation contract. What each screen mounts is in `ecrans.tsx`, keyed alike.
import type { Droits } from '../../access';

export type CleEcran = 'accueil' | 'module' | 'parametres' | 'equipe' | 'journal' | 'rapports' | 'formation' | 'aide' | 'apropos';

type PointEntree = 'demarrage' | 'menu_modules' | 'menu_plus' | 'bouton_accueil' | 'barre_inferieure' | 'accueil' | 'barre_superieure' | 'module';

export interface EntreeRegistre {
  ecran: CleEcran;
  role: 'racine' | 'module_principal' | 'secondaire';
  titreDefaut: string;
  estSecondaire: boolean;
  pointsEntree: readonly PointEntree[];
  destinationsSortie: readonly string[];
  comportementRetour: string;
  comportementFermer: string;
  protectionSaisie: boolean;
  barresRequises: readonly ('superieure' | 'inferieure' | 'contextuelle')[];
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
  /** The right that opens the screen; such screens are the owner's, never a collaborator's, unless said below. */
  droit?: keyof Droits;
  /** A screen with a right that a collaborator holding that right opens too (computed from the snapshot). */
  ouvertAuxCollaborateurs?: boolean;
}

function secondaire(
  ecran: CleEcran,
  titreDefaut: string,
  pointsEntree: readonly PointEntree[],
  comportementRetour: string,
  sorties: readonly string[] = ['precedent', 'accueil'],
  droit?: keyof Droits,
): EntreeRegistre {
  return {
    ecran,
    role: 'secondaire',
    titreDefaut,
    estSecondaire: true,
    pointsEntree,
    destinationsSortie: sorties,
    comportementRetour,
    comportementFermer: "Revient à l'écran précédent",
    protectionSaisie: false,
    barresRequises: ['superieure', 'contextuelle'],
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
    ...(droit ? { droit } : {}),
  };
}

export const REGISTRE_ECRANS: Readonly<Record<CleEcran, EntreeRegistre>> = {
  accueil: {
    ecran: 'accueil',
    role: 'racine',
    titreDefaut: 'Tableau de bord',
    estSecondaire: false,
    pointsEntree: ['demarrage', 'menu_modules', 'menu_plus', 'bouton_accueil'],
    destinationsSortie: ['module', 'parametres', 'equipe', 'journal', 'rapports', 'formation', 'aide', 'apropos'],
    comportementRetour: 'Aucun bouton Retour fictif à la racine',
    comportementFermer: 'N/A (racine)',
    protectionSaisie: false,
    barresRequises: ['superieure', 'inferieure'],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: false,
  },
  module: {
    ecran: 'module',
    role: 'module_principal',
    titreDefaut: 'Module métier',
    estSecondaire: false,
    pointsEntree: ['barre_inferieure', 'menu_modules', 'menu_plus', 'accueil'],
    destinationsSortie: ['formulaire', 'fiche', 'apercu_pdf', 'accueil', 'precedent'],
    comportementRetour:
      "Dépile l'historique réel ou ferme la sous-vue (formulaire/fiche/PDF) avec conservation du contexte",
    comportementFermer: 'Ferme la sous-vue active sans perte silencieuse',
    protectionSaisie: true,
    barresRequises: ['superieure', 'inferieure'],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: true,
  },
  parametres: secondaire(
    'parametres',
    'Paramètres',
    ['menu_modules', 'menu_plus', 'barre_superieure'],
    "Dépile l'historique réel sans perte de contexte",
    undefined,
    'peutGererParametres',
  ),
  equipe: secondaire('equipe', 'Équipe & Wi-Fi local', ['menu_modules', 'menu_plus'], "Dépile l'historique réel", undefined, 'peutGererEquipe'),
  journal: secondaire('journal', "Journal d'audit SHA-256", ['menu_modules', 'menu_plus'], "Dépile l'historique réel", undefined, 'peutVoirAudit'),
  rapports: {
    ...secondaire('rapports', 'Rapports', ['menu_modules', 'menu_plus', 'accueil'], "Dépile l'historique réel", ['precedent', 'accueil', 'module'], 'peutVoirAudit'),
    ouvertAuxCollaborateurs: true,
  },
  formation: secondaire(
    'formation',
    'Formation hors ligne',
    ['menu_modules', 'menu_plus', 'module'],
    "Dépile l'historique réel",
    ['precedent', 'accueil', 'apercu_pdf'],
  ),
  aide: secondaire('aide', 'Aide interactive', ['menu_modules', 'menu_plus', 'accueil'], "Dépile l'historique réel"),
  apropos: secondaire('apropos', 'À propos', ['menu_modules', 'menu_plus'], "Dépile l'historique réel"),
};
