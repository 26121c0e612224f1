// The ordered module catalogue and the rules read from it.
import type { DescripteurIndicateur, DescripteurModule, FicheModule, ValeursFiche } from './catalogue-types';
import {
  MODULE_CAISSE,
  MODULE_CONTACTS,
  MODULE_PIECES,
  MODULE_RECONDITIONNES,
  MODULE_REPARATIONS,
} from './catalogue-modules';
import { dateDuJour } from './dates';

/** Order matters: quick-access buttons, bottom bar (first three), start module. */
export const MODULES: readonly DescripteurModule[] = [
  MODULE_REPARATIONS,
  MODULE_RECONDITIONNES,
  MODULE_PIECES,
  MODULE_CONTACTS,
  MODULE_CAISSE,
];

/** The descriptor with this id; the first module when none matches. */
export function moduleParId(id: string | null | undefined): DescripteurModule {
  return MODULES.find((m) => m.id === id) ?? MODULES[0];
}

export function moduleParTable(table: string | null | undefined): DescripteurModule | undefined {
  return MODULES.find((m) => m.table === table);
}

/** PREFIX-year-nnnn: local year, last four digits of the millisecond clock. */
export function referenceAuto(prefixe: string, maintenant: Date = new Date()): string {
  const ms = String(maintenant.getTime());
  return `${prefixe}-${maintenant.getFullYear()}-${ms.slice(-4).padStart(4, '0')}`;
}

export function valeursInitiales(module: DescripteurModule, maintenant: Date = new Date()): ValeursFiche {
  const valeurs: ValeursFiche = {};
  for (const champ of module.champs) {
    if (champ.auto?.type === 'reference') valeurs[champ.cle] = referenceAuto(champ.auto.prefixe, maintenant);
    else if (champ.auto?.type === 'date_du_jour' || champ.type === 'date') valeurs[champ.cle] = dateDuJour(maintenant);
    else if ((champ.type === 'statut' || champ.type === 'select') && champ.options?.length)
      valeurs[champ.cle] = champ.options[0];
    else if (champ.type === 'booleen') valeurs[champ.cle] = true;
    else valeurs[champ.cle] = '';
  }
  return valeurs;
}

/** Recomputes every `calcule` field in field order, each seeing the values as they stand then. */
export function appliquerCalculs<T extends ValeursFiche>(module: DescripteurModule, valeurs: T): T {
  const resultat: ValeursFiche = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat as T;
}

export function calculerIndicateur(
  indicateur: DescripteurIndicateur,
  fiches: readonly (ValeursFiche | FicheModule)[],
): number {
  return indicateur.formule(fiches);
}

/** Index list of a module table: envelope indexes, then the first four columns, without repeats. */
export function indexTableModule(module: DescripteurModule): string[] {
  const noms: string[] = [];
  for (const nom of ['id', 'cree_le', 'est_exemple', 'est_formation', ...module.colonnes.slice(0, 4)]) {
    if (nom && !noms.includes(nom)) noms.push(nom);
  }
  return noms;
}
