// The journal's anchor outside the store: after each committed append the
// chain's length and head go to a small file of the host's own; at start and at
// each check the store is held against it. A store emptied, rolled back or
// replaced cannot rewrite that file's past: once a mismatch is seen, anchoring
// stops until the owner restores a backup or explicitly starts again from what
// is there, so the evidence stays until someone looked at it.
import { surChangement } from './changements';
import { TABLE_JOURNAL } from './cles';
import { ajouterJournal, type ChaineVerifiee } from './stockage/journal';
import { ancreConfirmee, baseVide, identifiantBase, journalVide, lireTeteJournal, surJournalValide, teteApres, type TeteJournal } from './stockage/teteJournal';

export interface AncreJournal {
  base: string;
  longueur: number;
  hash: string;
  horodatage: string;
  /** When the host wrote it, ISO-8601 UTC. */
  ancre_le: string;
}

export type LectureAncre = { etat: 'absente' } | { etat: 'presente'; ancre: AncreJournal } | { etat: 'illisible'; message: string };

/** The host's side: read the file, replace it. Both reject with the host's French text. */
export interface PorteAncre {
  lire(): Promise<LectureAncre>;
  ecrire(a: { base: string; longueur: number; hash: string; horodatage: string }): Promise<void>;
}

export type Constat =
  | { etat: 'conforme' }
  /** No anchor yet (first start, or the file was removed): one was written now. */
  | { etat: 'nouvelle'; message: string }
  | { etat: 'tronque'; ancre: AncreJournal; message: string }
  | { etat: 'efface'; ancre: AncreJournal; message: string }
  | { etat: 'illisible'; message: string };

/** JJ/MM/AAAA à HH:MM in the computer's own time. */
export function dateAncre(iso: string): string {
  const d = new Date(iso);
  if (!Number.isFinite(d.getTime())) return iso;
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()} à ${deux(d.getHours())}:${deux(d.getMinutes())}`;
}

export const messageTronque = (a: AncreJournal) =>
  `Journal tronqué ou remplacé : le ${dateAncre(a.ancre_le)}, le journal comptait ${a.longueur} entrée(s) que cette base ne contient plus telles quelles.`;
export const messageEfface = (a: AncreJournal) =>
  `Les données locales de cet ordinateur ont été effacées ou remplacées : le ${dateAncre(a.ancre_le)}, le journal comptait ${a.longueur} entrée(s). Restaurez une sauvegarde pour les retrouver.`;
export const messageIllisible = (raison: string) =>
  `L'ancre du journal, gardée hors de la base, est illisible (${raison}). Aucune donnée n'est perdue ; vérifiez le journal, puis réancrez-le sur l'état actuel.`;
export const MESSAGE_ANCRE_NOUVELLE = "Aucune ancre du journal n'existait hors de la base : elle vient d'être créée sur l'état actuel.";

/**
 * Held against the anchor: the store's identifier, its head and whether it is
 * empty. A journal check that has just walked an intact chain gives its walk:
 * the anchored position is then read from it, not counted again in the store
 * (each count over 100,000 entries costs a WebKit store about 200 ms).
 */
export async function confronterAncre(lecture: LectureAncre, chaine?: ChaineVerifiee): Promise<Constat> {
  if (lecture.etat === 'illisible') return { etat: 'illisible', message: messageIllisible(lecture.message) };
  if (lecture.etat === 'absente') return { etat: 'nouvelle', message: MESSAGE_ANCRE_NOUVELLE };
  const a = lecture.ancre;
  if (chaine?.resultat.intact && chaine.resultat.total > 0) {
    const juste = (await identifiantBase()) === a.base && chaine.resultat.total >= a.longueur && (a.longueur === 0 || chaine.hashA(a.longueur - 1) === a.hash);
    return juste ? { etat: 'conforme' } : { etat: 'tronque', ancre: a, message: messageTronque(a) };
  }
  if (a.longueur > 0 && (await baseVide())) return { etat: 'efface', ancre: a, message: messageEfface(a) };
  // The anchored entry found at its place says there are at least that many.
  const juste = (await identifiantBase()) === a.base && (await ancreConfirmee(a.longueur, a.hash, a.horodatage));
  return juste ? { etat: 'conforme' } : { etat: 'tronque', ancre: a, message: messageTronque(a) };
}

export class GardienJournal {
  private suspendu = true;
  private enCours: Promise<void> | null = null;
  private aRefaire = false;
  private dernier: Constat | null = null;
  private desabonner: (() => void)[] = [];
  /** The head last written: the same commit heard twice (store event and journal event) is written once. */
  private ecrite = '';
  /** The anchor was missing while the journal was not empty: said once, at the next check. */
  private recree = false;
  /**
   * The head last anchored or found at its place, and its store: the next
   * anchor counts only the entries after it, where a count of the whole
   * journal cost every save some 200 ms of the store's time at 100,000 entries.
   */
  private tete: { base: string; tete: TeteJournal } | null = null;

  constructor(private readonly porte: PorteAncre) {}

  /** Compares once at start; anchoring follows the journal only when the store agreed. */
  async demarrer(): Promise<Constat> {
    const constat = await this.confronter();
    if (this.desabonner.length === 0) {
      const suivre = () => this.planifier();
      this.desabonner.push(surJournalValide(suivre));
      this.desabonner.push(surChangement((tables) => tables.has(TABLE_JOURNAL) && suivre()));
    }
    if (constat.etat === 'conforme' || constat.etat === 'nouvelle') {
      this.suspendu = false;
      if (constat.etat === 'nouvelle') this.recree = !(await journalVide());
      await this.ancrer().catch(() => undefined);
    }
    return constat;
  }

  arreter(): void {
    for (const d of this.desabonner.splice(0)) d();
  }

  /** For the journal check: the file read again, the store (or the check's walk of it) held against it. */
  async confronter(chaine?: ChaineVerifiee): Promise<Constat> {
    let lecture: LectureAncre;
    try {
      lecture = await this.porte.lire();
    } catch (erreur) {
      lecture = { etat: 'illisible', message: texte(erreur) };
    }
    // An anchor behind by appends still on their way is no mismatch: confirm it first.
    if (this.enCours) await this.enCours;
    this.dernier = await confronterAncre(lecture, chaine);
    this.tete = this.dernier.etat === 'conforme' && lecture.etat === 'presente' ? { base: lecture.ancre.base, tete: lecture.ancre } : null;
    // A mismatch found while running stops anchoring too: the next append must not bury it.
    if (this.dernier.etat === 'tronque' || this.dernier.etat === 'efface' || this.dernier.etat === 'illisible') this.suspendu = true;
    if (this.dernier.etat === 'conforme' && this.recree) {
      this.recree = false;
      return { etat: 'nouvelle', message: MESSAGE_ANCRE_NOUVELLE };
    }
    return this.dernier;
  }

  get enAlerte(): boolean {
    return this.suspendu;
  }

  /**
   * The owner's explicit choice to go on from the store as it is (after a
   * restore, or starting anew): journalled, then anchored whatever the file held.
   */
  async reancrer(utilisateur: string, motif: string): Promise<void> {
    const avant = this.dernier && 'ancre' in this.dernier ? this.dernier.ancre.longueur : 0;
    this.suspendu = false;
    this.ecrite = '';
    this.tete = null;
    await ajouterJournal(utilisateur || 'proprietaire', 'REANCRAGE_JOURNAL', 'ancre_journal', `motif=${motif};ancien=${avant}`);
    await this.ancrer();
    this.dernier = { etat: 'conforme' };
  }

  /** A restore re-anchors: journalled on its own when it ends an alert, already journalled by the restore otherwise. */
  async apresRestauration(utilisateur: string): Promise<void> {
    if (this.suspendu) await this.reancrer(utilisateur, 'restauration');
    else await this.ancrer();
  }

  private planifier(): void {
    if (this.suspendu) return;
    if (this.enCours) {
      this.aRefaire = true;
      return;
    }
    void this.ancrer().catch(() => undefined);
  }

  /** One write at a time, the last state last: appends during a write are covered by one more. */
  private ancrer(): Promise<void> {
    if (this.enCours) {
      this.aRefaire = true;
      return this.enCours;
    }
    const tour = async () => {
      do {
        this.aRefaire = false;
        const id = await identifiantBase();
        const connue = this.tete?.base === id ? await teteApres(this.tete.tete) : undefined;
        const tete = connue ?? (await lireTeteJournal());
        const cle = `${id}|${tete.longueur}|${tete.hash}`;
        if (cle === this.ecrite) continue;
        await this.porte.ecrire({ base: id, longueur: tete.longueur, hash: tete.hash, horodatage: tete.horodatage });
        this.ecrite = cle;
        this.tete = { base: id, tete };
      } while (this.aRefaire && !this.suspendu);
    };
    this.enCours = tour().finally(() => {
      this.enCours = null;
    });
    return this.enCours;
  }
}

function texte(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (erreur instanceof Error) return erreur.message;
  return String(erreur);
}

