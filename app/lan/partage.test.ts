import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installerHote, retirerPonts } from '../host/ponts-essai';
import { enregistrerFiche, fusionnerProfil, lireJournalRecent, listerFiches } from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { PartageWifi } from './partage';

baseIsoleeParTest();
const T = 'reparations_atelier';
const URL_BASE = 'http://192.168.1.20:47823';
const actif = (revision: number, sessions: unknown[] = []) => ({ actif: true, ip: '192.168.1.20', port: 47823, url_base: URL_BASE, sessions, revision });

let partage: PartageWifi;
type Rappel = ReturnType<typeof vi.fn<(x?: unknown) => void>>;
let rappels: { onStatut: Rappel; onRecompter: Rappel; onComptes: Rappel; onInvitations: Rappel };
beforeEach(() => {
  const f = () => vi.fn<(x?: unknown) => void>();
  rappels = { onStatut: f(), onRecompter: f(), onComptes: f(), onInvitations: f() };
  partage = new PartageWifi({ ...rappels, profil: () => fusionnerProfil({}), invitations: () => [], utilisateur: () => 'patron' });
});
afterEach(() => {
  partage.fermer();
  retirerPonts();
});
const journal = async (n: number) => (await lireJournalRecent(n)).map((e) => [e.utilisateur, e.action, e.cible, e.details]);

/** A host whose LAN server keeps a queue and a revision, as the real one does. */
function hote(options: { echecDemarrage?: string } = {}) {
  const serveur = {
    revision: 1,
    file: [] as unknown[],
    recus: [] as string[],
    sessions: [{ token: 'tok-0123456789', identifiant: 'ali', device_label: 'Tel' }] as unknown[],
    /** The page's waits for a queued change, answered by `accepter`. */
    attentes: [] as ((texte: string) => void)[],
    accepter(m: unknown) {
      serveur.file.push(m);
      for (const r of serveur.attentes.splice(0)) r(JSON.stringify({ en_attente: true }));
    },
  };
  const appels = installerHote((commande, args) => {
    switch (commande) {
      case 'demarrer_serveur_wifi':
        if (options.echecDemarrage) throw new Error(options.echecDemarrage);
        serveur.recus.push(String(args?.snapshotJson));
        return JSON.stringify(actif(++serveur.revision, serveur.sessions));
      case 'maj_snapshot_wifi':
        serveur.recus.push(String(args?.snapshotJson));
        return JSON.stringify({ ok: true, revision: ++serveur.revision });
      case 'tirer_mutations_wifi': {
        const mutations = serveur.file;
        serveur.file = [];
        return JSON.stringify({ mutations, comptes_maj: null, invitations_maj: null, sessions: serveur.sessions, revision: serveur.revision });
      }
      case 'attendre_mutations_wifi':
        if (serveur.file.length > 0) return JSON.stringify({ en_attente: true });
        return new Promise<string>((r) => serveur.attentes.push(r));
      case 'revoquer_session_wifi':
        serveur.sessions = serveur.sessions.filter((s) => (s as { token: string }).token !== args?.token);
        return undefined;
      default:
        return undefined;
    }
  });
  return { serveur, appels };
}

describe('basculerPartage', () => {
  it('without a host bridge says where the server runs', async () => {
    expect(await partage.basculerPartage()).toEqual({ ok: false, message: expect.stringContaining("s'exécute nativement sur l'application Windows (.exe)") });
  });

  it('starts on port 47820 with a whole snapshot, journals and reports the address; stopping journals ARRET_WIFI_LOCAL', async () => {
    const { serveur, appels } = hote();
    expect(await partage.basculerPartage()).toEqual({
      ok: true,
      message: 'Partage Wi-Fi local actif sur ' + URL_BASE + ". Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
    });
    expect(appels[0]).toMatchObject({ commande: 'demarrer_serveur_wifi', args: { port: 47820 } });
    expect(Object.keys(JSON.parse(serveur.recus[0]))).toEqual(expect.arrayContaining(['tables', 'comptes', 'invitations', 'tombstones', 'structure', 'app_nom']));
    expect(partage.statut).toMatchObject({ actif: true, url_base: URL_BASE });
    expect(await journal(1)).toEqual([['patron', 'DEMARRAGE_WIFI_LOCAL', URL_BASE, 'actif']]);

    expect(await partage.basculerPartage()).toEqual({ ok: true, message: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.' });
    expect(partage.statut).toEqual({ actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 });
    expect(await journal(1)).toEqual([['patron', 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete']]);
  });

  it('a start failure leaves sharing off and shows the host text', async () => {
    hote({ echecDemarrage: 'Aucun port libre entre 47820 et 47839.' });
    expect(await partage.basculerPartage()).toEqual({ ok: false, message: 'Impossible de basculer le serveur Wi-Fi local : Aucun port libre entre 47820 et 47839.' });
    expect(partage.statut.actif).toBe(false);
  });
});

describe('tirerChangements', () => {
  it('an empty cycle still publishes (a bare revision) and takes sessions and revision from the answer', async () => {
    const { serveur } = hote();
    await partage.basculerPartage();
    const avant = serveur.revision;
    await partage.tirerChangements();
    await partage.tirerChangements();
    expect(serveur.recus.slice(1)).toEqual(['{}', '{}']);
    expect(serveur.revision).toBe(avant + 2);
    expect(partage.statut.revision).toBe(avant + 1);
    expect(partage.statut.sessions).toHaveLength(1);
    expect(rappels.onRecompter).not.toHaveBeenCalled();
  });

  it('applies pulled mutations, asks for a recount and publishes the tables that changed', async () => {
    const { serveur } = hote();
    await partage.basculerPartage();
    serveur.file = [{ type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'o1', nom_client: 'Awa' }, utilisateur: 'ali' }];
    await partage.tirerChangements();
    expect((await listerFiches(T)).map((f) => f.nom_client)).toEqual(['Awa']);
    expect(rappels.onRecompter).toHaveBeenCalledTimes(1);
    const publie = JSON.parse(serveur.recus.at(-1)!);
    expect(publie.changements[T].ecrites).toMatchObject([{ id: 'r1', version_enregistrement: 1 }]);
  });

  it('never overlaps: a second call while one runs does nothing; a failure is silent and clears the flag', async () => {
    const { appels } = hote();
    await partage.basculerPartage();
    await Promise.all([partage.tirerChangements(), partage.tirerChangements()]);
    expect(appels.filter((a) => a.commande === 'tirer_mutations_wifi')).toHaveLength(1);

    installerHote((commande) => {
      if (commande === 'tirer_mutations_wifi') return 'pas du JSON';
      throw new Error('ne doit pas être appelé');
    });
    await expect(partage.tirerChangements()).resolves.toBeUndefined();
    expect(partage.tirageEnCours).toBe(false);
  });

  it('a committed write while sharing is on starts a cycle at once, which publishes it', async () => {
    const { serveur } = hote();
    await partage.basculerPartage();
    await enregistrerFiche(T, { id: 'r9', nom_client: 'Direct' }, 'patron');
    await vi.waitFor(() => expect(serveur.recus.length).toBe(2));
    expect(JSON.parse(serveur.recus[1]).changements[T].ecrites).toMatchObject([{ id: 'r9' }]);
  });

  it('pulls as soon as the host says a collaborator change waits, then waits again; one wait at a time', async () => {
    const { serveur, appels } = hote();
    await partage.basculerPartage();
    const n = (commande: string) => appels.filter((a) => a.commande === commande).length;
    void partage.suivreLesMutations();
    await vi.waitFor(() => expect(serveur.attentes).toHaveLength(1));
    serveur.accepter({ type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'o1', nom_client: 'Awa' }, utilisateur: 'ali' });
    await vi.waitFor(() => expect(serveur.attentes).toHaveLength(1));
    expect(n('tirer_mutations_wifi')).toBe(1);
    expect((await listerFiches(T)).map((f) => f.nom_client)).toEqual(['Awa']);
    void partage.suivreLesMutations();
    expect(n('attendre_mutations_wifi')).toBe(2);
  });

  it('does nothing while sharing is off', async () => {
    const { appels } = hote();
    await partage.tirerChangements();
    expect(appels).toEqual([]);
  });
});

describe('revoquerAppareil', () => {
  it('revokes, journals the label and the token head, and drops the row at once', async () => {
    const { appels } = hote();
    await partage.basculerPartage();
    const r = await partage.revoquerAppareil('tok-0123456789', 'ali (Tel)');
    expect(r).toEqual({ ok: true, message: 'Appareil « ali (Tel) » déconnecté et révoqué immédiatement.' });
    expect(appels.at(-1)).toEqual({ commande: 'revoquer_session_wifi', args: { token: 'tok-0123456789' } });
    expect(partage.statut.sessions).toEqual([]);
    expect(await journal(1)).toEqual([['patron', 'REVOCATION_APPAREIL_WIFI', 'ali (Tel)', 'tok-012345']]);
  });
});
