// The blank entry sheet: an empty grid to fill by hand in the field and enter later.
import { dateDuJour, type DescripteurModule, type ProfilOrganisation } from '../records';
import { FORMATS_A4 } from './formats';
import { structureDocument } from './modele';
import type { ModeleDocument, Orientation, PreferencesOrientation } from './types';

const LIGNES_VIERGE: Readonly<Record<Orientation, number>> = { portrait: 12, landscape: 10 };

/** The given orientation, else the stored `vierge` preference. */
export function construireFicheVierge(
  module: DescripteurModule,
  profil: ProfilOrganisation,
  orientation: Orientation | null | undefined,
  orientations: Pick<PreferencesOrientation, 'vierge'>,
  maintenant?: Date,
): ModeleDocument {
  const sens = orientation ?? orientations.vierge;
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, FORMATS_A4[sens].maxChampsVierge);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const lignes = Array.from({ length: LIGNES_VIERGE[sens] }, (_, i) => [String(i + 1), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: dateDuJour(maintenant),
    structure: structureDocument(profil),
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    alignementsEntetes: entetes.map(() => ({ h: 'left' })),
    alignementsCellules: lignes.map(() => entetes.map(() => ({ h: 'left' }))),
    densiteTableau: 'normal',
    largeursColonnes: entetes.map(() => 100 / entetes.length),
    signable: false,
    orientation: sens,
  };
}
