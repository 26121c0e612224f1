// Organisation profile: its shape and defaults. Storing and editing it belongs to the settings screen.
import { CODE_PAYS_PAR_DEFAUT, mentionsPays, paysParCode } from './pays';

export interface ProfilOrganisation {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

export const PROFIL_PAR_DEFAUT: Readonly<ProfilOrganisation> = Object.freeze({
  nomOrganisme: 'Mon Entreprise',
  niveaux: [],
  paysCode: CODE_PAYS_PAR_DEFAUT,
  devise: 'FCFA',
  mentionsDroite: mentionsPays(paysParCode(CODE_PAYS_PAR_DEFAUT)),
  villeSignature: 'Brazzaville',
  signataireTitre: '',
  signataireNom: '',
  signataireFonction: 'Le Responsable',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
});

/** Defaults overlaid field by field by a stored or received profile; missing fields keep their default. */
export function fusionnerProfil(stocke: unknown): ProfilOrganisation {
  const profil: ProfilOrganisation = { ...PROFIL_PAR_DEFAUT, niveaux: [] };
  if (stocke && typeof stocke === 'object' && !Array.isArray(stocke)) {
    for (const [cle, valeur] of Object.entries(stocke)) {
      if (valeur !== undefined && valeur !== null) (profil as unknown as Record<string, unknown>)[cle] = valeur;
    }
  }
  profil.niveaux = Array.isArray(profil.niveaux) ? [...profil.niveaux] : [];
  return profil;
}
