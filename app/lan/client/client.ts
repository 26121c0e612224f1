// A collaborator's session with the owner's computer: token, account,
// profile, the snapshot with the queue laid over it, the online flag, the
// offline queue and its replay. The shell holds one and draws its state.
import { estObjet, fusionnerProfil, maintenantIso, nouvelUuid, type FicheModule, type ProfilOrganisation } from '../../records';
import { ajouterConflits, type ClientConflitWifi, type Conflit } from '../conflits';
import type { ChangementExterne, ReponseMutationExterne } from '../ecrivainCollaborateur';
import {
  deconnecterCollaborateur,
  envoyerMutation as envoyerAuServeur,
  lireSnapshot,
  type ReponseJson,
  type ResultatMutation,
  type ValidateurSnapshot,
} from './http';
import { MESSAGES_CLIENT } from './messages';
import { ecrireFile, lireFile, lireJeton, mettreEnFile, oublierJeton, type RequeteMutation } from './stockage';
import { avancerTables, superposerFile, type TablesSnapshot } from './tables';

/** The account as the server shows it: no salt and no digest. */
export interface ComptePublic {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  actif?: boolean;
  premier_acces?: boolean;
  [membre: string]: unknown;
}

export interface EtatClient {
  jeton: string;
  compte: ComptePublic | null;
  /** The owner's profile, merged over the defaults; null until a session brings one. */
  structure: ProfilOrganisation | null;
  enLigne: boolean;
  /** The join screen's message: why the last session ended. */
  erreur: string;
  tables: TablesSnapshot;
  /** Mirror of the stored queue, for the banner's count. */
  file: readonly RequeteMutation[];
}

export const PERIODE_SYNCHRO_MS = 4000;

const AUCUNE_TABLE: TablesSnapshot = {};
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

function comptePublic(v: unknown): ComptePublic | null {
  return estObjet(v) && typeof v.identifiant === 'string' ? (v as ComptePublic) : null;
}

function conflitWifi(requete: RequeteMutation, current: Record<string, unknown>): Conflit {
  const local = requete.record as Record<string, unknown>;
  return { id: String(local.id ?? ''), table: requete.table, local, distant: current, source: 'wifi' };
}

export class ClientCollaborateur implements ClientConflitWifi {
  readonly modeCollaborateur = true;
  private etat: EtatClient;
  private readonly abonnes = new Set<() => void>();
  private readonly validateur: ValidateurSnapshot = { jeton: '', etag: '' };
  /** The server's tables as last received, before the queue is laid over them. */
  private tablesServeur: Record<string, unknown> | null = null;
  /** The queue (as text) that the shown tables carry. */
  private fileSuperposee = '';
  private synchroEnCours: Promise<void> | null = null;

  constructor() {
    this.etat = { jeton: '', compte: null, structure: null, enLigne: true, erreur: '', tables: AUCUNE_TABLE, file: lireFile() };
  }

  get jeton(): string {
    return this.etat.jeton;
  }

  lireEtat = (): EtatClient => this.etat;

  abonner = (abonne: () => void): (() => void) => {
    this.abonnes.add(abonne);
    return () => {
      this.abonnes.delete(abonne);
    };
  };

  private changer(partiel: Partial<EtatClient>): void {
    this.etat = { ...this.etat, ...partiel };
    for (const a of [...this.abonnes]) a();
  }

  private miroirFile(file: readonly RequeteMutation[] = lireFile()): void {
    this.changer({ file });
  }

  /** Start-up: a token left in the tab resumes its session, or is forgotten with the reason. */
  async reprendre(): Promise<void> {
    const jeton = lireJeton();
    this.miroirFile();
    if (!jeton) return;
    this.oublierValidateur();
    const r = await lireSnapshot(jeton, this.validateur);
    const compte = comptePublic(r.compte);
    if (r.ok === true && compte) {
      this.changer({ jeton, compte, structure: fusionnerProfil(r.structure), enLigne: true, erreur: '' });
      if (estObjet(r.tables)) this.poserTablesEntieres(r);
      return;
    }
    oublierJeton();
    this.changer({ erreur: texte(r.erreur) });
  }

  /** After a successful join or login: the shell opens the workspace, then the first snapshot follows. */
  ouvrirSession(reponse: ReponseJson): Promise<void> {
    const jeton = texte(reponse.token);
    this.tablesServeur = null;
    this.changer({
      jeton,
      compte: comptePublic(reponse.compte),
      structure: fusionnerProfil(reponse.structure),
      enLigne: true,
      erreur: '',
      tables: AUCUNE_TABLE,
    });
    return this.rafraichirSnapshot();
  }

  private poserTables(tables: Record<string, unknown>, force: boolean): void {
    const file = lireFile();
    const texteFile = JSON.stringify(file);
    if (force) this.tablesServeur = tables;
    if (!force && texteFile === this.fileSuperposee) {
      this.changer({ file });
      return;
    }
    this.fileSuperposee = texteFile;
    this.changer({ tables: superposerFile(tables, file), file });
  }

  private oublierValidateur(): void {
    Object.assign(this.validateur, { jeton: '', etag: '', revision: undefined, serie: undefined });
  }

  /** A whole snapshot: its revision and server start let the next read ask for changes only. */
  private poserTablesEntieres(r: ReponseJson): void {
    this.poserTables(r.tables as Record<string, unknown>, true);
    const suivi = typeof r.revision === 'number' && typeof r.serie === 'string' && r.serie !== '';
    Object.assign(this.validateur, { revision: suivi ? r.revision : undefined, serie: suivi ? r.serie : undefined });
  }

  /** A changes answer laid on the tables held; false when they do not fit (the caller reads everything). */
  private poserChangements(r: ReponseJson): boolean {
    const suite = this.tablesServeur && r.depuis === this.validateur.revision ? avancerTables(this.tablesServeur, r) : null;
    if (!suite || typeof r.revision !== 'number') return false;
    this.poserTables(suite, true);
    this.validateur.revision = r.revision;
    return true;
  }

  /** The queue changed while the server's tables did not: lay it over them again. */
  private reposerFile(): void {
    if (this.etat.jeton) this.poserTables(this.tablesServeur ?? {}, false);
    else this.miroirFile();
  }

  /** Ends the session on this page: token, account and shared data go; the queue stays. */
  private fermer(message: string): void {
    oublierJeton();
    this.tablesServeur = null;
    this.fileSuperposee = '';
    this.oublierValidateur();
    this.changer({ jeton: '', compte: null, tables: AUCUNE_TABLE, erreur: message, enLigne: true, file: lireFile() });
  }

  async rafraichirSnapshot(entier = false): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const r = await lireSnapshot(jeton, this.validateur);
    if (jeton !== this.etat.jeton) return; // the session ended meanwhile
    if (r.revoque) {
      this.fermer(texte(r.erreur) || MESSAGES_CLIENT.rafraichissementRevoque);
      return;
    }
    if (r.ok !== true) {
      this.changer({ enLigne: false });
      return;
    }
    if (r.nonModifie) {
      this.changer({ enLigne: true });
      // Nothing kept to revalidate against (a new session): the next read asks for it all.
      if (!this.tablesServeur) this.oublierValidateur();
      this.reposerFile();
      return;
    }
    const partiel: Partial<EtatClient> = { enLigne: true };
    if (r.structure !== undefined) partiel.structure = fusionnerProfil(r.structure);
    const compte = comptePublic(r.compte);
    if (compte) partiel.compte = compte;
    this.changer(partiel);
    if (r.changements === true) {
      if (this.poserChangements(r)) return;
      // Changes that do not fit what this client holds: everything again, once.
      this.oublierValidateur();
      if (!entier) await this.rafraichirSnapshot(true);
      return;
    }
    if (estObjet(r.tables)) this.poserTablesEntieres(r);
  }

  /** For the conflict dialog: a request whose `force` member says whether to force it. */
  envoyerMutation = (requete: Record<string, unknown>): Promise<ResultatMutation> => {
    const { force, ...reste } = requete;
    return envoyerAuServeur(this.etat.jeton, reste as unknown as RequeteMutation, force === true);
  };

  retirerDeLaFile = (table: string, id: string): void => {
    const file = lireFile().filter((r) => !(r.type === 'upsert' && r.table === table && r.record?.id === id));
    ecrireFile(file);
    this.reposerFile();
  };

  /** The module screen's LAN write path. */
  onMutationExterne = async (changement: ChangementExterne): Promise<ReponseMutationExterne> => {
    const jeton = this.etat.jeton;
    if (!jeton) return { ok: false, message: MESSAGES_CLIENT.sessionInactive };
    const record = changement.type === 'upsert' ? changement.record : undefined;
    const requete: RequeteMutation = {
      op_uuid: texte(record?.op_uuid) || nouvelUuid(),
      type: changement.type,
      table: changement.table,
      ...(record ? { record } : {}),
      ...(changement.type === 'delete' ? { id: changement.id } : {}),
      ...(changement.type === 'upsert' && changement.base_version !== undefined ? { base_version: changement.base_version } : {}),
      cree_le: maintenantIso(),
    };
    const enBrouillon = (): ReponseMutationExterne => {
      mettreEnFile(requete);
      this.reposerFile();
      return { ok: true, horsLigne: true, record, message: MESSAGES_CLIENT.horsLigneBrouillon };
    };
    // Older changes still wait: they go first, or this one would overtake them and an
    // older queued version could land over it (a record created offline, then edited).
    if (lireFile().length > 0) {
      await this.rejouerFile();
      if (jeton !== this.etat.jeton) return { ok: false, message: this.etat.erreur };
      if (lireFile().length > 0) return enBrouillon();
    }
    const r = await envoyerAuServeur(jeton, requete, false);
    if (r.revoque) {
      if (jeton === this.etat.jeton) this.fermer(r.erreur || MESSAGES_CLIENT.mutationRevoqueeProprietaire);
      return { ok: false, message: r.erreur };
    }
    if (r.horsLigne) {
      this.changer({ enLigne: false });
      return enBrouillon();
    }
    if (r.conflit && r.current && requete.record) {
      ajouterConflits([conflitWifi(requete, r.current)]);
      return { ok: false, conflit: true, message: MESSAGES_CLIENT.conflitDetecte };
    }
    if (r.ok) {
      this.changer({ enLigne: true });
      await this.rafraichirSnapshot();
      return { ok: true, record: estObjet(r.record) ? (r.record as FicheModule) : record };
    }
    return { ok: false, message: r.erreur || MESSAGES_CLIENT.refusMaitre };
  };

  /** Sends the queue in order; stops at the first request that cannot reach the server. */
  async rejouerFile(): Promise<void> {
    const jeton = this.etat.jeton;
    const file = lireFile();
    if (!jeton || file.length === 0) return;
    const traites = new Set<string>();
    const conflits: Conflit[] = [];
    for (const requete of file) {
      const r = await envoyerAuServeur(jeton, requete, false);
      if (r.revoque) {
        // The queue is kept for whoever logs in next on this browser.
        if (jeton === this.etat.jeton) this.fermer(r.erreur || MESSAGES_CLIENT.mutationRevoquee);
        return;
      }
      if (r.horsLigne) {
        this.changer({ enLigne: false });
        break;
      }
      if (r.conflit && r.current && requete.record) conflits.push(conflitWifi(requete, r.current));
      // Accepted, idempotent, refused or malformed: it leaves the queue; a refusal is not shown.
      traites.add(requete.op_uuid);
      if (!this.etat.enLigne) this.changer({ enLigne: true });
    }
    // Re-read: a change made while the replay ran was appended behind these.
    const restants = lireFile().filter((r) => !traites.has(r.op_uuid));
    ecrireFile(restants);
    ajouterConflits(conflits);
    if (restants.length === 0) await this.rafraichirSnapshot();
    else this.reposerFile();
  }

  /** The periodic step and the banner's button: the queue first, else a fresh snapshot. */
  synchroniser(): Promise<void> {
    this.synchroEnCours ??= (async () => {
      try {
        if (lireFile().length > 0) await this.rejouerFile();
        else await this.rafraichirSnapshot();
      } finally {
        this.synchroEnCours = null;
      }
    })();
    return this.synchroEnCours;
  }

  /** Logout, lock or inactivity: the join screen comes back with the reason. */
  deconnecter(message: string): void {
    const jeton = this.etat.jeton;
    if (jeton) void deconnecterCollaborateur(jeton);
    this.fermer(message);
  }
}
