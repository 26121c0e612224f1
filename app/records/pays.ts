// Countries offered for the organisation, and what choosing one sets.

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  /** ISO 4217 code. */
  devise: string;
  /** Currency label printed after amounts. */
  deviseAffichee: string;
}

const pays = (nom: string, code: string, indicatif: string, devise: string, deviseAffichee: string): Pays => ({
  nom,
  code,
  indicatif,
  devise,
  deviseAffichee,
});

export const PAYS: readonly Pays[] = [
  pays('Cameroun', 'CM', '+237', 'XAF', 'FCFA'),
  pays('République centrafricaine', 'CF', '+236', 'XAF', 'FCFA'),
  pays('République du Congo', 'CG', '+242', 'XAF', 'FCFA'),
  pays('Gabon', 'GA', '+241', 'XAF', 'FCFA'),
  pays('Tchad', 'TD', '+235', 'XAF', 'FCFA'),
  pays('Bénin', 'BJ', '+229', 'XOF', 'FCFA'),
  pays('Burkina Faso', 'BF', '+226', 'XOF', 'FCFA'),
  pays("Côte d'Ivoire", 'CI', '+225', 'XOF', 'FCFA'),
  pays('Mali', 'ML', '+223', 'XOF', 'FCFA'),
  pays('Niger', 'NE', '+227', 'XOF', 'FCFA'),
  pays('Sénégal', 'SN', '+221', 'XOF', 'FCFA'),
  pays('Togo', 'TG', '+228', 'XOF', 'FCFA'),
  pays('République démocratique du Congo', 'CD', '+243', 'CDF', 'CDF'),
];

export const CODE_PAYS_PAR_DEFAUT = 'CG';

/** The country with this code; the Republic of the Congo when none has it. */
export function paysParCode(code: string | null | undefined): Pays {
  return PAYS.find((p) => p.code === code) ?? PAYS.find((p) => p.code === CODE_PAYS_PAR_DEFAUT)!;
}

/** Header mention of documents: name, line break, "Devise : FCFA (XAF)". */
export function mentionsPays(p: Pays): string {
  return `${p.nom}\nDevise : ${p.deviseAffichee} (${p.devise})`;
}

/** How a country selector shows an entry. */
export function libellePays(p: Pays): string {
  return `${p.nom} (${p.indicatif} — ${p.deviseAffichee})`;
}

/** Choosing a country sets the code, the currency label and replaces the header mention. */
export function appliquerPays<T extends { paysCode: string; devise: string; mentionsDroite: string }>(
  profil: T,
  code: string,
): T {
  const p = paysParCode(code);
  return { ...profil, paysCode: p.code, devise: p.deviseAffichee, mentionsDroite: mentionsPays(p) };
}
