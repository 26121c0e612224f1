// Training titles (module certificate and diploma): what a title carries and
// the name its PDF is saved under. The layout lives in pdf/titre.ts.

export type TypeTitre = 'certificat' | 'diplome';

export interface TitreOfficiel {
  typeTitre: TypeTitre;
  /** The learner's full name. */
  apprenant: string;
  /** Certificate only: the module's name and its mark out of 20. */
  moduleNom?: string;
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

export function nomFichierTitre(titre: Pick<TitreOfficiel, 'typeTitre' | 'reference'>): string {
  const prefixe = titre.typeTitre === 'diplome' ? 'Diplome' : 'Certificat';
  return `${prefixe}-TALVEN-${titre.reference}.pdf`;
}
