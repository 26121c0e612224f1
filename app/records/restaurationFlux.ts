// A backup file restored from its bytes as they are read: slices of the file
// go through the container reader, the byte lists become one byte array, and
// only the decrypted payload (a seventh of the file) is ever parsed whole.
import { ITERATIONS_SAUVEGARDE, moteurDisponible, type MoteurChiffrement } from './chiffrement';
import { MODULES } from './catalogue';
import { TABLE_JOURNAL, TABLE_PARAMETRES } from './cles';
import { LecteurConteneur } from './conteneurFlux';
import { estObjet } from './objets';
import type { ProgressionSauvegarde } from './sauvegardeFlux';
import type { SourceOctets } from './tranches';
import { restaurerDonnees, type ResultatRestauration } from './stockage/sauvegarde';

export type { SourceOctets } from './tranches';

export const TRANCHE_LECTURE_SAUVEGARDE = 4 * 1024 * 1024;

export interface ResultatRestaurationFichier extends ResultatRestauration {
  /** The tables the restore wrote, for the change event of the page that asked for it. */
  tables: string[];
}

/**
 * Decrypts the file and replaces the module tables and the profile in one
 * transaction, or changes nothing. Throws on any refusal: not a container, a
 * wrong pass-phrase or an altered byte, a payload that is not JSON.
 */
export async function restaurerFichierSauvegarde(
  source: SourceOctets,
  phrase: string,
  utilisateur: string,
  surProgression: (p: ProgressionSauvegarde) => void = () => undefined,
  tranche: number = TRANCHE_LECTURE_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<ResultatRestaurationFichier> {
  const lecteur = new LecteurConteneur();
  surProgression({ etape: 'fichier', faites: 0, total: source.size });
  for (let debut = 0; debut < source.size; debut += tranche) {
    lecteur.ajouter(new Uint8Array(await source.slice(debut, Math.min(debut + tranche, source.size)).arrayBuffer()));
    surProgression({ etape: 'fichier', faites: Math.min(debut + tranche, source.size), total: source.size });
  }
  const conteneur = lecteur.terminer();
  const iterations = conteneur.iterations !== undefined && conteneur.iterations > 0 ? conteneur.iterations : ITERATIONS_SAUVEGARDE;
  const cle = await moteur.deriver(phrase, conteneur.sel, iterations);
  const clair = await moteur.dechiffrer(cle, conteneur.iv, conteneur.donnees);
  const payload: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
  const resultat = await restaurerDonnees(payload, utilisateur, (faites, total) => surProgression({ etape: 'restauration', faites, total }));
  const tables = [TABLE_JOURNAL];
  if (estObjet(payload)) {
    for (const m of MODULES) if (Array.isArray(payload[m.table])) tables.push(m.table);
    if (resultat.structure) tables.push(TABLE_PARAMETRES);
  }
  return { ...resultat, tables };
}
