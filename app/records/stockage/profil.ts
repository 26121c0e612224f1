// The organisation profile is stored whole and journalled once per save,
// whoever saves it (owner set-up, settings).
import { CLE_PARAMETRE_STRUCTURE } from '../cles';
import type { ProfilOrganisation } from '../profil';
import { ecrireParametre } from './acces';
import { ajouterJournal } from './journal';

export async function sauverProfilOrganisation(
  profil: ProfilOrganisation,
  auteur: string,
  action = 'MAJ_PARAMETRES',
  cible = 'structure',
): Promise<void> {
  await ecrireParametre(CLE_PARAMETRE_STRUCTURE, profil);
  await ajouterJournal(auteur, action, cible, profil.nomOrganisme);
}
