// WhatsApp recap of one record: a bold heading, then one line per filled field.
import {
  estChampArgent,
  formaterMontant,
  type DescripteurModule,
  type ProfilOrganisation,
  type ValeursFiche,
} from '../records';
import { lienWhatsApp, ouvrirWhatsApp } from '../host';

export const MESSAGE_RECAP_WHATSAPP = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

/** "*Organisation — Object*", then "- label : value" for every field holding a non-blank value. */
export function recapitulatifWhatsApp(
  module: DescripteurModule,
  fiche: ValeursFiche,
  profil: Pick<ProfilOrganisation, 'nomOrganisme' | 'devise'>,
  devise: string = profil.devise,
): string {
  const lignes = [`*${profil.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const valeur = fiche[champ.cle];
    if (valeur === undefined || valeur === null) continue;
    const texte = String(valeur).trim();
    if (!texte) continue;
    lignes.push(`- ${champ.libelle} : ${estChampArgent(champ, 'montant') ? formaterMontant(valeur, devise) : texte}`);
  }
  return lignes.join('\n');
}

/** No recipient: WhatsApp lets the user pick the customer instead of sending their data to a fixed number. */
export function lienRecapitulatifWhatsApp(recapitulatif: string): string {
  return lienWhatsApp(recapitulatif, null, 'aucun');
}

export async function partagerFicheWhatsApp(
  module: DescripteurModule,
  fiche: ValeursFiche,
  profil: Pick<ProfilOrganisation, 'nomOrganisme' | 'devise'>,
  devise: string = profil.devise,
): Promise<{ ok: true; message: string; texte: string }> {
  const texte = recapitulatifWhatsApp(module, fiche, profil, devise);
  await ouvrirWhatsApp(texte, null, 'aucun');
  return { ok: true, message: MESSAGE_RECAP_WHATSAPP, texte };
}
