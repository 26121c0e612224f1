// The journal's anchor lives in a file of the desktop host; without a host (a
// plain browser) there is nothing outside the store to anchor to.
import { GardienJournal, type AncreJournal, type LectureAncre, type PorteAncre } from '../records';
import { pontHote, texteErreur, type PontHote } from './pont';

function porteHote(pont: PontHote): PorteAncre {
  return {
    async lire(): Promise<LectureAncre> {
      let brut: unknown;
      try {
        brut = await pont.invoke('lire_ancre_journal', {});
      } catch (erreur) {
        const message = texteErreur(erreur).replace(/^Ancre du journal illisible : /, '');
        return { etat: 'illisible', message };
      }
      if (typeof brut !== 'string' || brut === '') return { etat: 'absente' };
      try {
        return { etat: 'presente', ancre: JSON.parse(brut) as AncreJournal };
      } catch {
        return { etat: 'illisible', message: 'contenu invalide' };
      }
    },
    async ecrire(a) {
      await pont.invoke('ancrer_journal', { base: a.base, longueur: String(a.longueur), hash: a.hash, horodatage: a.horodatage });
    },
  };
}

let gardien: GardienJournal | null = null;

/** The page's one guard of the journal, or null when no desktop host is underneath. */
export function gardienJournal(): GardienJournal | null {
  if (gardien) return gardien;
  const pont = pontHote();
  if (!pont) return null;
  gardien = new GardienJournal(porteHote(pont));
  return gardien;
}

/** For tests: the next call builds a guard on the given door. */
export function gardienJournalSur(porte: PorteAncre | null): GardienJournal | null {
  gardien?.arreter();
  gardien = porte ? new GardienJournal(porte) : null;
  return gardien;
}
