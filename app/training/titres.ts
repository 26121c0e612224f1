// What a certificate or the diploma shows, from the learner's stored results.
import type { TitreOfficiel } from '../documents';
import { dateDuJour, type DescripteurModule } from '../records';
import { estReussi, referenceDiplome, type ResultatModule } from './notation';

/** The module's certificate with its stored mark, dates and reference; none before a pass. */
export function titreCertificat(module: DescripteurModule, apprenant: string, resultat: ResultatModule | undefined): TitreOfficiel | null {
  if (!resultat || !estReussi(resultat.note)) return null;
  return {
    typeTitre: 'certificat',
    apprenant,
    moduleNom: module.nom,
    note: resultat.note,
    dateReussite: resultat.dateReussite ?? '',
    dateDelivrance: resultat.dateDelivrance ?? '',
    reference: resultat.reference ?? '',
  };
}

/** The diploma is issued on opening: today's dates and a fresh reference each time. */
export function titreDiplome(apprenant: string, maintenant: Date = new Date()): TitreOfficiel {
  const aujourdhui = dateDuJour(maintenant);
  return {
    typeTitre: 'diplome',
    apprenant,
    dateReussite: aujourdhui,
    dateDelivrance: aujourdhui,
    reference: referenceDiplome(maintenant.getTime()),
  };
}

export function modulesReussis(modules: readonly DescripteurModule[], resultats: Record<string, ResultatModule>): number {
  return modules.filter((m) => estReussi(resultats[m.id]?.note)).length;
}
