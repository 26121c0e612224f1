// Owner set-up: the draft kept across reloads, the checks and the profile it builds.

import { mentionsPays, type Pays, type ProfilOrganisation } from '../records';
import { estPinValide } from './comptes';

export interface BrouillonAssistant {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const BROUILLON_INITIAL: BrouillonAssistant = {
  etape: 1,
  identifiant: 'proprietaire',
  nomOrganisme: '',
  paysCode: 'CG',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
};

const TEXTES = ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const;

/** Takes from stored text only what has the right type; the PIN is never there. */
export function lireBrouillon(texte: string | null): BrouillonAssistant {
  const brouillon = { ...BROUILLON_INITIAL };
  if (!texte) return brouillon;
  let donnees: unknown;
  try {
    donnees = JSON.parse(texte);
  } catch {
    return brouillon;
  }
  if (!donnees || typeof donnees !== 'object') return brouillon;
  const d = donnees as Record<string, unknown>;
  if (typeof d.etape === 'number' && (d.etape === 1 || d.etape === 2)) brouillon.etape = d.etape;
  for (const cle of TEXTES) if (typeof d[cle] === 'string') brouillon[cle] = d[cle] as string;
  return brouillon;
}

export function ecrireBrouillon(b: BrouillonAssistant): string {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = b;
  return JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction });
}

export function verifierAssistant(identifiant: string, pin: string): string | null {
  if (!identifiant.trim()) return "L'identifiant Propriétaire est obligatoire.";
  if (!estPinValide(pin)) return 'Le code PIN doit comporter exactement 6 chiffres.';
  return null;
}

/** The organisation profile as the owner set-up writes it. */
export function profilDeAssistant(b: BrouillonAssistant, pays: Pays): ProfilOrganisation {
  return {
    nomOrganisme: b.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionsPays(pays),
    villeSignature: b.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}
