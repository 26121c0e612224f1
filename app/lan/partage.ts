// The owner's side of LAN sharing: the switch, the pull cycle, the snapshot
// publication and the revocation. Plain logic driven by the shell, which
// owns the timer; results are records with the French messages to show.
import {
  arreterServeurWifi,
  attendreMutationsWifi,
  demarrerServeurWifi,
  majSnapshotWifi,
  pontHote,
  revoquerSessionWifi,
  statutWifiParDefaut,
  tirerMutationsWifi,
  PORT_WIFI_DEFAUT,
  type SessionWifi,
  type StatutServeurWifi,
} from '../host';
import type { Compte, Invitation } from '../access';
import { ajouterJournal, surChangement, type DetailsChangement } from '../records';
import { appliquerChangements } from './fusion';
import { SnapshotEnCache, type SourcesSnapshot } from './snapshot';

export const PERIODE_TIRAGE_MS = 2000;

export const MESSAGES_PARTAGE = {
  sansHote:
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  arrete: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.',
  actif: (url: string) =>
    'Partage Wi-Fi local actif sur ' + url + '. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d\'invitation.',
  echec: (e: string) => 'Impossible de basculer le serveur Wi-Fi local : ' + e,
  revoque: (libelle: string) => 'Appareil « ' + libelle + ' » déconnecté et révoqué immédiatement.',
  preparation: (lues: number) => 'Préparation du partage : ' + lues.toLocaleString('fr-FR') + ' fiches lues…',
} as const;

export interface ResultatPartage {
  ok: boolean;
  message: string;
}

export interface RappelsPartage extends SourcesSnapshot {
  /** The signed-in account's identifier, for the journal ("proprietaire" when none). */
  utilisateur: () => string;
  onStatut: (s: StatutServeurWifi) => void;
  /** Collaborators' changes were written: the dashboard counts must follow. */
  onRecompter: () => void;
  onComptes: (c: Compte[]) => void;
  onInvitations: (i: Invitation[]) => void;
  /** While sharing starts: module records read so far for the first snapshot; null once done. */
  onPreparation?: (lues: number | null) => void;
}

export const libelleSession = (s: SessionWifi): string => String(s.identifiant ?? '') + ' (' + String(s.device_label ?? '') + ')';

export class PartageWifi {
  private statutCourant: StatutServeurWifi = statutWifiParDefaut();
  private enCours = false;
  private courant: Promise<void> = Promise.resolve();
  private relancer = false;
  private attente = false;
  private readonly cache: SnapshotEnCache;
  private readonly desabonner: () => void;

  constructor(private readonly rappels: RappelsPartage) {
    this.cache = new SnapshotEnCache(rappels);
    this.desabonner = surChangement((tables, details) => this.surChangement(tables, details));
  }

  fermer(): void {
    this.desabonner();
  }

  get statut(): StatutServeurWifi {
    return this.statutCourant;
  }

  get tirageEnCours(): boolean {
    return this.enCours;
  }

  private changerStatut(s: StatutServeurWifi): void {
    this.statutCourant = s;
    this.rappels.onStatut(s);
  }

  /** Runs the cycle while sharing is on and a host is there to serve it. */
  get actif(): boolean {
    return this.statutCourant.actif && pontHote() !== null;
  }

  // A committed write that the snapshot carries asks for an immediate cycle;
  // a cycle running now publishes it, or runs once more if it came too late.
  private surChangement(tables: ReadonlySet<string>, details: DetailsChangement): void {
    this.cache.marquer(tables, details);
    if (!this.actif || !this.cache.aPublier()) return;
    if (this.enCours) this.relancer = true;
    else queueMicrotask(() => void this.tirerChangements());
  }

  /** The profile or the in-memory invitations changed outside the store. */
  sourcesChangees(): void {
    this.cache.marquerPartie('structure');
    this.cache.marquerPartie('invitations');
  }

  /** At start-up, inside the host: the server never runs after a host start, but the page may have been reloaded. */
  async lireStatut(etat: () => Promise<StatutServeurWifi>): Promise<void> {
    this.changerStatut(await etat());
  }

  private journaliser(action: string, cible: string, details: string): Promise<unknown> {
    return ajouterJournal(this.rappels.utilisateur() || 'proprietaire', action, cible, details);
  }

  async construireSnapshot(): Promise<string> {
    return this.cache.complet();
  }

  /** Sends what changed since the last publication (nothing at all still makes a new revision). */
  async publierSnapshot(): Promise<boolean> {
    if (!pontHote()) return false;
    const { json, confirmer } = await this.cache.difference();
    const r = await majSnapshotWifi(json);
    if (!r.ok) {
      this.cache.echec();
      return false;
    }
    confirmer();
    return true;
  }

  /**
   * While sharing is on, waits for the host's word that a collaborator's
   * change is queued and pulls at once; the shell's tick stays as the floor.
   * One wait at a time, and each word leads to one pull, or to the end of the
   * pull already running: a burst never stacks pulls.
   */
  async suivreLesMutations(): Promise<void> {
    if (this.attente) return;
    this.attente = true;
    try {
      while (this.actif) {
        const r = await attendreMutationsWifi();
        if (!r.ok) return; // a host without the wait: the tick alone
        if (!r.valeur) continue;
        const reussi = await this.tirer();
        // A pull that failed leaves the queue as it was: the tick tries again, not a tight loop.
        if (!reussi) return;
      }
    } finally {
      this.attente = false;
    }
  }

  /** One pull cycle; never overlaps another (a call meanwhile waits for the running one), never throws. */
  async tirerChangements(): Promise<void> {
    await this.tirer();
  }

  /** True when the pull and its publication went through. */
  private tirer(): Promise<boolean> {
    if (!this.actif) return Promise.resolve(false);
    if (this.enCours) return this.courant.then(() => true);
    const cycle = this.cycle();
    this.courant = cycle.then(() => undefined);
    return cycle;
  }

  private async cycle(): Promise<boolean> {
    this.enCours = true;
    this.relancer = false;
    let reussi = false;
    try {
      const tirage = await tirerMutationsWifi();
      if (!tirage.ok) return false;
      const t = tirage.valeur;
      const fusion = await appliquerChangements(t);
      if (fusion.applique) this.rappels.onRecompter();
      if (fusion.comptes) this.rappels.onComptes(fusion.comptes);
      if (fusion.invitations) this.rappels.onInvitations(fusion.invitations);
      const suite: StatutServeurWifi = { ...this.statutCourant };
      if (Array.isArray(t.sessions)) suite.sessions = t.sessions;
      if (typeof t.revision === 'number') suite.revision = t.revision;
      if (this.statutCourant.actif) this.changerStatut(suite);
      await this.publierSnapshot();
      reussi = true;
    } catch {
      // Silent: the next cycle tries again, and unapplied entries are still stored.
    } finally {
      this.enCours = false;
    }
    if (this.relancer && this.cache.aPublier()) {
      this.relancer = false;
      void this.tirerChangements();
    }
    return reussi;
  }

  async basculerPartage(): Promise<ResultatPartage> {
    if (!pontHote()) return { ok: false, message: MESSAGES_PARTAGE.sansHote };
    try {
      if (this.statutCourant.actif) {
        const r = await arreterServeurWifi();
        if (!r.ok) return { ok: false, message: MESSAGES_PARTAGE.echec(r.message) };
        this.changerStatut(statutWifiParDefaut());
        // The next start sends everything whole: no change is kept while nobody is served.
        this.cache.toutMarquer();
        await this.journaliser('ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
        return { ok: true, message: MESSAGES_PARTAGE.arrete };
      }
      // The server's working copy may be from another run: start from a whole snapshot.
      this.cache.toutMarquer();
      this.rappels.onPreparation?.(0);
      let snapshot: string;
      try {
        snapshot = await this.cache.complet((lues) => this.rappels.onPreparation?.(lues));
      } finally {
        this.rappels.onPreparation?.(null);
      }
      const r = await demarrerServeurWifi(PORT_WIFI_DEFAUT, snapshot);
      if (!r.ok) return { ok: false, message: MESSAGES_PARTAGE.echec(r.message) };
      this.cache.confirmer();
      this.changerStatut(r.valeur);
      await this.journaliser('DEMARRAGE_WIFI_LOCAL', r.valeur.url_base, 'actif');
      return { ok: true, message: MESSAGES_PARTAGE.actif(r.valeur.url_base) };
    } catch (e) {
      return { ok: false, message: MESSAGES_PARTAGE.echec(e instanceof Error ? e.message : String(e)) };
    }
  }

  async revoquerAppareil(token: string, libelle: string): Promise<ResultatPartage> {
    const r = await revoquerSessionWifi(token);
    if (!r.ok) return { ok: false, message: r.message };
    await this.journaliser('REVOCATION_APPAREIL_WIFI', libelle, token.slice(0, 10));
    this.changerStatut({ ...this.statutCourant, sessions: this.statutCourant.sessions.filter((s) => s.token !== token) });
    return { ok: true, message: MESSAGES_PARTAGE.revoque(libelle) };
  }
}
