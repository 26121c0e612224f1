// Quick-create of a referenced record from inside a form.
import type { DescripteurChamp, DescripteurModule, ValeursFiche } from '../../../records';
import { analyserDate, appliquerCalculs } from '../../../records';
import { MESSAGES_FORMULAIRE } from './logique';

export function champsCreationRapide(module: DescripteurModule): DescripteurChamp[] {
  return module.champs.filter((c) => c.type !== 'calcule' && c.type !== 'textarea').slice(0, 6);
}

/** The record to write, or the first error in field order. */
export function preparerCreationRapide(
  module: DescripteurModule,
  valeurs: ValeursFiche,
): { ok: true; fiche: ValeursFiche } | { ok: false; message: string } {
  const calculees = appliquerCalculs(module, valeurs);
  for (const champ of module.champs) {
    const v = calculees[champ.cle];
    const vide = v === undefined || v === null || String(v).trim() === '';
    if (champ.obligatoire && vide) return { ok: false, message: MESSAGES_FORMULAIRE.obligatoire(champ.libelle) };
    if (champ.type === 'date' && !vide) {
      const r = analyserDate(String(v));
      if (!r.valide) return { ok: false, message: `${champ.libelle} : ${r.erreur}` };
    }
  }
  return { ok: true, fiche: { ...calculees, est_exemple: false } };
}
