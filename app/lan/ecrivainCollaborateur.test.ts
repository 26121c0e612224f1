import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fermerBase, listerFiches, ouvrirBase } from '../records';
import type { ChangementExterne, ReponseMutationExterne } from './ecrivainCollaborateur';
import { ecrivainCollaborateur } from './ecrivainCollaborateur';

const TABLE = 'reparations_atelier';

/** LAN write path that records what it was sent and answers from a script. */
function fauxLan(reponses: Array<ReponseMutationExterne | Error>) {
  const recus: ChangementExterne[] = [];
  const onMutationExterne = async (c: ChangementExterne) => {
    recus.push(c);
    const r = reponses.shift() ?? { ok: true };
    if (r instanceof Error) throw r;
    return r;
  };
  return { recus, onMutationExterne };
}

describe('collaborator save through the LAN write path', () => {
  const stockee = { id: 'srv', op_uuid: 'o', version_enregistrement: 9, cree_le: 'c', modifie_le: 'm' };
  it.each([
    { nom: 'accepted with the stored record', reponse: { ok: true, record: stockee, message: 'OK' }, attendu: { ok: true, message: 'OK', id: 'srv' } },
    { nom: 'accepted without a record keeps the local one', reponse: { ok: true }, attendu: { ok: true, message: undefined, id: 'local' } },
    { nom: 'offline', reponse: { ok: true, horsLigne: true }, attendu: { ok: true, message: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.', id: 'local' } },
    { nom: 'offline with its own message', reponse: { ok: true, horsLigne: true, message: 'En attente.' }, attendu: { ok: true, message: 'En attente.', id: 'local' } },
    { nom: 'conflict', reponse: { ok: false, conflit: true }, attendu: { ok: false, conflit: true, message: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.' } },
    { nom: 'refused', reponse: { ok: false }, attendu: { ok: false, message: "Enregistrement refusé par l'appareil maître." } },
    { nom: 'refused for the role', reponse: { ok: false, message: 'Action refusée pour votre rôle.' }, attendu: { ok: false, message: 'Action refusée pour votre rôle.' } },
  ])('$nom', async ({ reponse, attendu }) => {
    const lan = fauxLan([reponse]);
    const r = await ecrivainCollaborateur(lan.onMutationExterne, 'u', false).ecrire(TABLE, { id: 'local', nom_client: 'A' }, 3);
    expect(r.ok).toBe(attendu.ok);
    expect(r.message).toBe(attendu.message);
    expect(r.conflit ?? false).toBe(attendu.conflit ?? false);
    if ('id' in attendu) expect(r.fiche?.id).toBe(attendu.id);
  });

  it('completes the envelope: kept id, version = base + 1, fresh op, training flag off', async () => {
    const lan = fauxLan([{ ok: true }]);
    await ecrivainCollaborateur(lan.onMutationExterne, 'u', false).ecrire(TABLE, { id: 'x', cree_le: '2026-01-01T00:00:00.000Z', nom_client: 'A' }, 4);
    const c = lan.recus[0] as Extract<ChangementExterne, { type: 'upsert' }>;
    expect(c).toMatchObject({ type: 'upsert', table: TABLE, base_version: 4 });
    expect(c.record).toMatchObject({ id: 'x', version_enregistrement: 5, cree_le: '2026-01-01T00:00:00.000Z', est_formation: false, nom_client: 'A' });
    expect(c.record.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(c.record.modifie_le).toMatch(/Z$/);
  });

  it('a new record gets a new id, version 1 and no base version', async () => {
    const lan = fauxLan([{ ok: true }]);
    await ecrivainCollaborateur(lan.onMutationExterne, 'u', false).ecrire(TABLE, { nom_client: 'A' });
    const c = lan.recus[0] as Extract<ChangementExterne, { type: 'upsert' }>;
    expect(c.base_version).toBeUndefined();
    expect(c.record.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(c.record.version_enregistrement).toBe(1);
    expect(c.record.cree_le).toBe(c.record.modifie_le);
  });
});

describe('collaborator delete', () => {
  it.each([
    { nom: 'all accepted', reponses: [{ ok: true }, { ok: true }, { ok: true }], envoyes: 3, attendu: { ok: true } },
    { nom: 'offline counts as done', reponses: [{ ok: true, horsLigne: true }, { ok: true }, { ok: true }], envoyes: 3, attendu: { ok: true } },
    { nom: 'stops at the first refusal', reponses: [{ ok: true }, { ok: false }, { ok: true }], envoyes: 2, attendu: { ok: false, message: "Suppression refusée par l'appareil maître." } },
    { nom: 'refusal message passed on', reponses: [{ ok: false, message: 'Action refusée pour votre rôle.' }], envoyes: 1, attendu: { ok: false, message: 'Action refusée pour votre rôle.' } },
  ])('$nom', async ({ reponses, envoyes, attendu }) => {
    const lan = fauxLan(reponses);
    const r = await ecrivainCollaborateur(lan.onMutationExterne, 'u', false).supprimer(TABLE, ['a', 'b', 'c']);
    expect(r).toEqual(attendu);
    expect(lan.recus).toHaveLength(envoyes);
    expect(lan.recus[0]).toEqual({ type: 'delete', table: TABLE, id: 'a' });
  });
});

describe('training writes go to the local store', () => {
  let n = 0;
  beforeEach(() => ouvrirBase('test-ecriture-' + n++));
  afterEach(() => fermerBase());

  it('training mode uses the local store even with a LAN write path', async () => {
    const lan = fauxLan([]);
    const r = await ecrivainCollaborateur(lan.onMutationExterne, 'u', true).ecrire(TABLE, { nom_client: 'Z' });
    expect(r.ok).toBe(true);
    expect(lan.recus).toHaveLength(0);
    const fiches = await listerFiches(TABLE);
    expect(fiches).toHaveLength(1);
    expect(fiches[0].est_formation).toBe(true);
  });
});
