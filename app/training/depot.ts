// The training screen's reads and writes: the learner's rows of `formation`
// and the practice-record counts, as result records.
import { compterFichesFormation, ecrireLigneFormation, listerLignesFormation, type DescripteurModule } from '../records';
import { noterEvaluation, resultatsApprenant, type Reponses, type ResultatModule, type ResultatNotation } from './notation';

export interface DonneesFormation {
  resultats: Record<string, ResultatModule>;
  /** Per module id, the records written in training mode. */
  fichesFormation: Record<string, number>;
}

const detail = (e: unknown) => (e instanceof Error ? e.message : String(e));

export async function chargerFormation(
  apprenant: string,
): Promise<{ ok: true; donnees: DonneesFormation } | { ok: false; message: string }> {
  try {
    const [lignes, fichesFormation] = await Promise.all([listerLignesFormation(), compterFichesFormation()]);
    return { ok: true, donnees: { resultats: resultatsApprenant(lignes, apprenant), fichesFormation } };
  } catch (e) {
    return { ok: false, message: `Lecture de la formation impossible : ${detail(e)}` };
  }
}

/** Grades against the stored row as it is now (another tab may have graded since) and stores the new row. */
export async function evaluerModule(
  module: DescripteurModule,
  reponses: Reponses,
  apprenant: string,
  maintenant: Date = new Date(),
): Promise<ResultatNotation> {
  try {
    const stocke = resultatsApprenant(await listerLignesFormation(), apprenant)[module.id];
    const notation = noterEvaluation(module, reponses, apprenant, stocke, maintenant);
    if (notation.ok) await ecrireLigneFormation(notation.ligne);
    return notation;
  } catch (e) {
    return { ok: false, message: `Évaluation non enregistrée : ${detail(e)}` };
  }
}
