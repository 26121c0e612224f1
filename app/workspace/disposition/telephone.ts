import { decrireLibelle } from './libelles';
import type { ChampDisposable, ColonneTelephone } from './types';

// Two neighbouring half-compatible fields share a phone row; anything else
// takes the full width.
export function apparierTelephone(
  champs: readonly ChampDisposable[],
  devise = 'FCFA',
): Record<string, ColonneTelephone> {
  const resultat: Record<string, ColonneTelephone> = {};
  let enAttente: string | null = null;
  for (const champ of champs) {
    if (decrireLibelle(champ, devise).compatibleDemiColonne) {
      if (enAttente === null) enAttente = champ.cle;
      else {
        resultat[enAttente] = 'half';
        resultat[champ.cle] = 'half';
        enAttente = null;
      }
    } else {
      if (enAttente !== null) resultat[enAttente] = 'full';
      resultat[champ.cle] = 'full';
      enAttente = null;
    }
  }
  if (enAttente !== null) resultat[enAttente] = 'full';
  return resultat;
}
