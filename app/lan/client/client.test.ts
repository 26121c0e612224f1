// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { CLE_LOCALE_WIFI_OFFLINE_QUEUE, CLE_SESSION_WIFI_TOKEN, type FicheModule } from '../../records';
import { conflitsEnAttente, resoudreConflit, viderConflits } from '../conflits';
import { ClientCollaborateur } from './client';
import { MESSAGES_CLIENT } from './messages';
import { lireFile, type RequeteMutation } from './stockage';
import { compterTables, superposerFile } from './tables';
import { serveurFactice, type ReponseScriptee, type Route } from './test-outils';

const T = 'reparations_atelier';
const fiche = (id: string, version = 1, extra: Record<string, unknown> = {}): FicheModule =>
  ({ id, version_enregistrement: version, op_uuid: 'op-' + id + '-' + version, nom_client: 'Client ' + id, ...extra }) as unknown as FicheModule;
const upsert = (op: string, f: FicheModule, base?: number): RequeteMutation => ({
  op_uuid: op,
  type: 'upsert',
  table: T,
  record: f,
  ...(base === undefined ? {} : { base_version: base }),
});
const COMPTE = { id: 'c1', identifiant: 'kofi', nom_complet: 'Kofi Mensah', role: 'gestionnaire', actif: true };
const snapshot = (fiches: FicheModule[], extra: Record<string, unknown> = {}) => ({
  ok: true,
  revision: 3,
  compte: COMPTE,
  structure: { nomOrganisme: 'Atelier Bacongo' },
  tables: { [T]: fiches },
  tombstones: [],
  ...extra,
});

afterEach(() => {
  vi.unstubAllGlobals();
  viderConflits();
  localStorage.clear();
  sessionStorage.clear();
});

/** A client with an open session whose first snapshot holds `fiches`. */
async function clientOuvert(routes: Record<string, Route>, fiches: FicheModule[] = []) {
  const serveur = serveurFactice({ 'GET /api/wifi/snapshot': () => ({ corps: snapshot(fiches) }), ...routes });
  const client = new ClientCollaborateur();
  sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
  await client.ouvrirSession({ ok: true, token: 'jeton-kofi', compte: COMPTE, structure: {} });
  return { client, serveur };
}

describe('laying the queue over the snapshot', () => {
  it('a queued upsert replaces the same record, a new one comes first, a delete removes; other modules get empty lists', () => {
    const tables = { [T]: [fiche('a'), fiche('b'), fiche('c')], inconnue: [fiche('x')] };
    const file = [upsert('1', fiche('b', 2, { nom_client: 'Modifié' })), upsert('2', fiche('n')), { op_uuid: '3', type: 'delete', table: T, id: 'c' }];
    const r = superposerFile(tables, file);
    expect(r[T].map((f) => [f.id, f.version_enregistrement])).toEqual([
      ['n', 1],
      ['a', 1],
      ['b', 2],
    ]);
    expect(r.stock_pieces_smartphones).toEqual([]);
    expect(r.inconnue).toBeUndefined();
    expect(tables[T]).toHaveLength(3); // the server's copy is left alone
    expect(compterTables({ ...r, [T]: [...r[T], fiche('f', 1, { est_formation: true })] }).module1).toBe(3);
  });

  it('a change made offline is queued, counted and shown over the snapshot until it is sent', async () => {
    let joignable = false;
    const { client } = await clientOuvert({ 'POST /api/wifi/mutate': () => (joignable ? { corps: { ok: true, revision: 9 } } : 'reseau') }, [fiche('a'), fiche('b')]);
    const modifiee = fiche('b', 2, { nom_client: 'Nouveau nom', op_uuid: 'op-b2' });
    const r = await client.onMutationExterne({ type: 'upsert', table: T, record: modifiee, base_version: 1 });
    expect(r).toEqual({ ok: true, horsLigne: true, record: modifiee, message: MESSAGES_CLIENT.horsLigneBrouillon });
    expect(client.lireEtat().enLigne).toBe(false);
    expect(client.lireEtat().file).toHaveLength(1);
    expect(lireFile()[0]).toMatchObject({ op_uuid: 'op-b2', type: 'upsert', table: T, base_version: 1 });
    expect(lireFile()[0]).not.toHaveProperty('force');
    expect(client.lireEtat().tables[T].find((f) => f.id === 'b')?.nom_client).toBe('Nouveau nom');

    // A fresh snapshot that still holds the old version keeps showing the queued one.
    await client.rafraichirSnapshot();
    expect(client.lireEtat().enLigne).toBe(true);
    expect(client.lireEtat().tables[T].find((f) => f.id === 'b')?.nom_client).toBe('Nouveau nom');

    // The same operation sent again replaces its queued entry instead of doubling it.
    await client.onMutationExterne({ type: 'upsert', table: T, record: { ...modifiee, nom_client: 'Encore' }, base_version: 1 });
    expect(lireFile().map((q) => q.record?.nom_client)).toEqual(['Encore']);
  });
});

describe('replaying the offline queue', () => {
  const q1 = upsert('op-1', fiche('a', 2), 1);
  const q2 = upsert('op-2', fiche('b', 2), 1);
  const q3: RequeteMutation = { op_uuid: 'op-3', type: 'delete', table: T, id: 'c' };
  const courant = fiche('b', 4, { nom_client: 'Version du maître' });
  const accepte: ReponseScriptee = { corps: { ok: true, revision: 10 } };

  const cas: {
    nom: string;
    deuxieme: ReponseScriptee | 'reseau';
    file: string[];
    conflits: number;
    session: boolean;
    enLigne: boolean;
    envoyes: string[];
  }[] = [
    { nom: 'the second fails for the network: the first leaves, second and third stay in order', deuxieme: 'reseau', file: ['op-2', 'op-3'], conflits: 0, session: true, enLigne: false, envoyes: ['op-1', 'op-2'] },
    { nom: 'the second gets 409: a conflict, and it is dropped', deuxieme: { statut: 409, corps: { ok: false, conflict: true, current: courant, revision: 8 } }, file: [], conflits: 1, session: true, enLigne: true, envoyes: ['op-1', 'op-2', 'op-3'] },
    { nom: 'the second is refused for the role: dropped without a word', deuxieme: { statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, file: [], conflits: 0, session: true, enLigne: true, envoyes: ['op-1', 'op-2', 'op-3'] },
    { nom: 'the second is malformed: dropped', deuxieme: { statut: 400, corps: { ok: false, erreur: 'Enregistrement manquant.' } }, file: [], conflits: 0, session: true, enLigne: true, envoyes: ['op-1', 'op-2', 'op-3'] },
    { nom: 'the second gets 401: back to the join screen, the queue kept whole', deuxieme: { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, file: ['op-1', 'op-2', 'op-3'], conflits: 0, session: false, enLigne: true, envoyes: ['op-1', 'op-2'] },
  ];
  it.each(cas)('$nom', async ({ deuxieme, file, conflits, session, enLigne, envoyes }) => {
    const { client, serveur } = await clientOuvert({ 'POST /api/wifi/mutate': (r) => (r.corps?.op_uuid === 'op-2' ? deuxieme : accepte) }, [fiche('a'), fiche('b'), fiche('c')]);
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([q1, q2, q3]));
    const lectures = serveur.vers('/api/wifi/snapshot').length;
    await client.synchroniser();

    expect(serveur.vers('/api/wifi/mutate').map((r) => r.corps?.op_uuid)).toEqual(envoyes);
    expect(serveur.vers('/api/wifi/mutate').every((r) => r.corps?.force === false)).toBe(true);
    expect(lireFile().map((r) => r.op_uuid)).toEqual(file);
    expect(client.lireEtat().file.map((r) => r.op_uuid)).toEqual(file);
    expect(conflitsEnAttente()).toHaveLength(conflits);
    if (conflits) expect(conflitsEnAttente()[0]).toEqual({ id: 'b', table: T, local: q2.record, distant: courant, source: 'wifi' });
    expect(client.lireEtat().jeton !== '').toBe(session);
    expect(client.lireEtat().enLigne).toBe(enLigne);
    if (!session) {
      expect(client.lireEtat().erreur).toBe('Session révoquée par le Propriétaire.');
      expect(client.lireEtat().compte).toBeNull();
      expect(client.lireEtat().tables).toEqual({});
      expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
    }
    // An emptied queue is followed by a fresh snapshot.
    expect(serveur.vers('/api/wifi/snapshot').length - lectures).toBe(file.length === 0 ? 1 : 0);
  });

  it('a change queued while the replay runs stays behind, not lost', async () => {
    let client!: ClientCollaborateur;
    const tardive = upsert('op-tard', fiche('z'));
    const ouvert = await clientOuvert({
      'POST /api/wifi/mutate': (r) => {
        if (r.corps?.op_uuid === 'op-1') localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([q1, tardive]));
        return r.corps?.op_uuid === 'op-tard' ? 'reseau' : accepte;
      },
    });
    client = ouvert.client;
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([q1]));
    await client.rejouerFile();
    expect(lireFile().map((r) => r.op_uuid)).toEqual(['op-tard']);
  });
});

describe('changes sent straight away', () => {
  it.each([
    {
      nom: 'accepted: the stored record comes back and the snapshot is read again',
      reponse: { corps: { ok: true, record: fiche('a', 2, { nom_client: 'Stocké' }), revision: 4 } },
      attendu: { ok: true, record: expect.objectContaining({ nom_client: 'Stocké' }) },
      session: true,
    },
    {
      nom: "refused for the role: the server's message for the module screen",
      reponse: { statut: 403, corps: { ok: false, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' } },
      attendu: { ok: false, message: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' },
      session: true,
    },
    { nom: 'refused without a message', reponse: { statut: 400, corps: { ok: false } }, attendu: { ok: false, message: MESSAGES_CLIENT.refusMaitre }, session: true },
    {
      nom: '409: a conflict for the dialog',
      reponse: { statut: 409, corps: { ok: false, current: fiche('a', 5), revision: 4 } },
      attendu: { ok: false, conflit: true, message: MESSAGES_CLIENT.conflitDetecte },
      session: true,
    },
    {
      nom: '401: the session ends with the default message',
      reponse: { statut: 401, corps: {} },
      attendu: { ok: false, message: 'Session révoquée ou expirée.' },
      session: false,
    },
  ])('$nom', async ({ reponse, attendu, session }) => {
    const { client, serveur } = await clientOuvert({ 'POST /api/wifi/mutate': () => reponse }, [fiche('a')]);
    const r = await client.onMutationExterne({ type: 'upsert', table: T, record: fiche('a', 2), base_version: 1 });
    expect(r).toEqual(attendu);
    expect(client.lireEtat().jeton !== '').toBe(session);
    if (!session) expect(client.lireEtat().erreur).toBe('Session révoquée ou expirée.');
    expect(lireFile()).toEqual([]);
    expect(serveur.vers('/api/wifi/snapshot')).toHaveLength(r.ok ? 2 : 1);
  });

  it.each([
    { nom: 'the server answers: the waiting ones are sent first, then this one', joignable: true, envoyes: ['op-cree', 'op-modif'], file: [] as string[] },
    { nom: 'the server is still out of reach: this one waits behind them', joignable: false, envoyes: ['op-cree'], file: ['op-cree', 'op-modif'] },
  ])('a change made while older ones wait never overtakes them ($nom)', async ({ joignable, envoyes, file }) => {
    const { client, serveur } = await clientOuvert({ 'POST /api/wifi/mutate': () => (joignable ? { corps: { ok: true, revision: 5 } } : 'reseau') });
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([upsert('op-cree', fiche('n'))]));
    const r = await client.onMutationExterne({ type: 'upsert', table: T, record: fiche('n', 2, { op_uuid: 'op-modif' }), base_version: 1 });
    expect(r.ok).toBe(true);
    expect(r.horsLigne).toBe(joignable ? undefined : true);
    expect(serveur.vers('/api/wifi/mutate').map((q) => q.corps?.op_uuid)).toEqual(envoyes);
    expect(lireFile().map((q) => q.op_uuid)).toEqual(file);
  });

  it('without a session nothing is sent', async () => {
    const serveur = serveurFactice({});
    const r = await new ClientCollaborateur().onMutationExterne({ type: 'delete', table: T, id: 'a' });
    expect(r).toEqual({ ok: false, message: 'Session Wi-Fi non active.' });
    expect(serveur.requetes).toHaveLength(0);
  });

  it('a record without op_uuid gets one; a delete carries its id and no record', async () => {
    const { client, serveur } = await clientOuvert({ 'POST /api/wifi/mutate': () => ({ corps: { ok: true, revision: 4 } }) });
    await client.onMutationExterne({ type: 'delete', table: T, id: 'a' });
    const corps = serveur.vers('/api/wifi/mutate')[0].corps ?? {};
    expect(corps).toMatchObject({ type: 'delete', table: T, id: 'a', force: false });
    expect(corps.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(corps).not.toHaveProperty('record');
    expect(corps).not.toHaveProperty('base_version');
    expect(String(corps.cree_le)).toMatch(/Z$/);
  });
});

describe('snapshot reads over time', () => {
  it('a 304 keeps the tables (same object) and counts as online; a server without ETag is read in full each time', async () => {
    let etag: string | undefined = '"r3"';
    let hors = false;
    const { client, serveur } = await clientOuvert({
      'GET /api/wifi/snapshot': (r) => {
        if (hors) return 'reseau';
        if (etag && r.entetes['if-none-match'] === etag) return { statut: 304 };
        return { corps: snapshot([fiche('a')]), entetes: etag ? { ETag: etag } : undefined };
      },
    });
    const tables = client.lireEtat().tables;
    expect(tables[T]).toHaveLength(1);
    hors = true;
    await client.rafraichirSnapshot();
    expect(client.lireEtat().enLigne).toBe(false);
    expect(client.lireEtat().tables).toBe(tables); // the data stays as last received
    hors = false;
    await client.rafraichirSnapshot();
    expect(client.lireEtat().enLigne).toBe(true);
    expect(client.lireEtat().tables).toBe(tables);
    expect(serveur.vers('/api/wifi/snapshot').at(-1)?.entetes['if-none-match']).toBe('"r3"');

    etag = undefined;
    await client.rafraichirSnapshot(); // "r3" no longer matches: a full answer without a validator
    await client.rafraichirSnapshot();
    expect(serveur.vers('/api/wifi/snapshot').at(-1)?.entetes['if-none-match']).toBeUndefined();
    expect(client.lireEtat().tables).not.toBe(tables);
  });

  it('a 304 still lays a changed queue over the kept tables', async () => {
    const { client } = await clientOuvert(
      {
        'GET /api/wifi/snapshot': (r) => (r.entetes['if-none-match'] ? { statut: 304 } : { corps: snapshot([fiche('a')]), entetes: { ETag: '"r3"' } }),
        'POST /api/wifi/mutate': () => ({ statut: 403, corps: { ok: false } }),
      },
    );
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([upsert('op-x', fiche('x'))]));
    await client.rafraichirSnapshot();
    expect(client.lireEtat().tables[T].map((f) => f.id)).toEqual(['x', 'a']);
    await client.synchroniser(); // refused and dropped: the server's data alone again
    expect(client.lireEtat().tables[T].map((f) => f.id)).toEqual(['a']);
  });

  it.each([
    { statut: 401, corps: { ok: false, erreur: 'Session expirée.' }, message: 'Session expirée.' },
    { statut: 403, corps: {}, message: MESSAGES_CLIENT.snapshotRevoque },
  ])('a $statut on a read ends the session with the message, the queue kept', async ({ statut, corps, message }) => {
    const { client } = await clientOuvert({});
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([upsert('op-x', fiche('x'))]));
    serveurFactice({ 'GET /api/wifi/snapshot': () => ({ statut, corps }) });
    await client.rafraichirSnapshot();
    expect(client.lireEtat()).toMatchObject({ jeton: '', compte: null, tables: {}, erreur: message });
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
    expect(lireFile()).toHaveLength(1);
  });
});

describe('start-up and logout', () => {
  it.each(['{pas du json', '"texte"', '{"op_uuid":"x"}', 'null', '[1, "x", null]'])('a stored queue reading %s counts as empty', (texte) => {
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, texte);
    expect(new ClientCollaborateur().lireEtat().file).toEqual([]);
  });

  it('a stored token resumes the session with account, profile and tables', async () => {
    serveurFactice({ 'GET /api/wifi/snapshot': () => ({ corps: snapshot([fiche('a')]) }) });
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    const client = new ClientCollaborateur();
    await client.reprendre();
    expect(client.lireEtat()).toMatchObject({ jeton: 'jeton-kofi', compte: COMPTE, enLigne: true });
    expect(client.lireEtat().structure?.nomOrganisme).toBe('Atelier Bacongo');
    expect(client.lireEtat().structure?.devise).toBe('FCFA');
    expect(client.lireEtat().tables[T]).toHaveLength(1);
  });

  it.each([
    { nom: 'revoked', reponse: { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } } as ReponseScriptee | 'reseau', erreur: 'Session révoquée par le Propriétaire.' },
    { nom: 'out of reach', reponse: 'reseau' as const, erreur: MESSAGES_CLIENT.reseauInaccessible },
  ])('a stored token that fails ($nom) is forgotten, its reason kept for the join screen', async ({ reponse, erreur }) => {
    serveurFactice({ 'GET /api/wifi/snapshot': () => reponse });
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    const client = new ClientCollaborateur();
    await client.reprendre();
    expect(client.lireEtat()).toMatchObject({ jeton: '', compte: null, erreur });
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
  });

  it('logout forgets the token before telling the server, and a server out of reach changes nothing', async () => {
    let jetonAuMomentDuLogout: string | null = 'non lu';
    const { client, serveur } = await clientOuvert({
      'POST /api/wifi/logout': () => {
        jetonAuMomentDuLogout = sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN);
        return 'reseau';
      },
    });
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([upsert('op-x', fiche('x'))]));
    client.deconnecter(MESSAGES_CLIENT.deconnecte);
    await vi.waitFor(() => expect(serveur.vers('/api/wifi/logout')).toHaveLength(1));
    expect(serveur.vers('/api/wifi/logout')[0].entetes.authorization).toBe('Bearer jeton-kofi');
    expect(jetonAuMomentDuLogout).toBeNull();
    expect(client.lireEtat()).toMatchObject({ jeton: '', compte: null, tables: {}, erreur: "Vous avez été déconnecté de l'équipe." });
    expect(lireFile()).toHaveLength(1);
  });
});

describe('settling a LAN conflict through the client', () => {
  it.each([
    ['local', 1],
    ['distant', 0],
  ] as const)('"%s": forced upserts sent %i, the record\'s queued upserts dropped, the snapshot read again', async (choix, forces) => {
    const { client, serveur } = await clientOuvert({ 'POST /api/wifi/mutate': () => ({ corps: { ok: true, revision: 9 } }) });
    const autre = upsert('op-autre', fiche('y'));
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([upsert('op-b', fiche('b', 3)), autre]));
    const lectures = serveur.vers('/api/wifi/snapshot').length;
    const local = fiche('b', 3, { nom_client: 'Ma version' });
    await resoudreConflit({ id: 'b', table: T, local, distant: fiche('b', 6), source: 'wifi' }, choix, 'kofi', client);
    const envois = serveur.vers('/api/wifi/mutate');
    expect(envois).toHaveLength(forces);
    if (forces) expect(envois[0].corps).toMatchObject({ type: 'upsert', table: T, record: local, base_version: 6, force: true });
    expect(lireFile().map((r) => r.op_uuid)).toEqual(['op-autre']);
    expect(serveur.vers('/api/wifi/snapshot').length - lectures).toBe(1);
  });
});
