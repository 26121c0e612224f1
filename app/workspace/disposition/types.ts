// The layout engines read only these members of a field descriptor, so any
// descriptor shape of the catalogue (or a test fixture) can be passed.
export interface ChampDisposable {
  cle: string;
  libelle?: string;
  type: string;
  obligatoire?: boolean;
  court?: boolean;
  options?: readonly string[];
}

export interface DescriptionLibelle {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export type ProfilLargeur = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';

export interface PlacementChamp {
  profil: ProfilLargeur;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

export type ColonneTelephone = 'half' | 'full';
