// Soak, loopback only: scripted collaborators send mutations to the real LAN
// server for a fixed time while the owner's real desktop window (WebKitGTK
// through WebKitWebDriver) pulls and merges them every two seconds. Afterwards
// every accepted change must be in the owner's store exactly once: each
// accepted upsert is one journal entry of its collaborator on its record, the
// record holds the last accepted operation, each accepted delete is one group
// delete entry and its record is gone; replays of an accepted operation change
// nothing.
// Run: make build && npm run soak:lan   (SOAK_COLLABORATEURS, SOAK_SECONDES)
import { expect, test } from '@playwright/test';
import { randomUUID } from 'node:crypto';
import { setTimeout as pause } from 'node:timers/promises';

import { AtelierBureau } from '../../e2e/desktop/atelier';
import { CollaborateurHttp } from '../../e2e/desktop/collaborateur-http';
import { activerPartage, creerCollaborateur, creerProprietaire, lireTable } from '../../e2e/desktop/partage';

const COLLABORATEURS = Number(process.env.SOAK_COLLABORATEURS ?? 20);
// Accounts made in the window (each takes seconds there); every account logs in on several phones.
const COMPTES = Math.min(COLLABORATEURS, Number(process.env.SOAK_COMPTES ?? 5));
const SECONDES = Number(process.env.SOAK_SECONDES ?? 300);
const T = 'reparations_atelier';

interface Accepte {
  collab: string;
  op: string;
  type: 'upsert' | 'delete';
  id: string;
}

interface Journal {
  utilisateur: string;
  action: string;
  cible: string;
}

/** One collaborator's script: creates records, edits its own at their current version, deletes some, replays some. */
async function collaborer(
  c: CollaborateurHttp,
  compte: string,
  nom: string,
  fin: number,
  acceptes: Accepte[],
  refus: string[],
  conflits: string[],
): Promise<void> {
  const versions = new Map<string, number>();
  let n = 0;
  while (Date.now() < fin) {
    n++;
    const ids = [...versions.keys()];
    const choix = n % 10;
    try {
      if (ids.length === 0 || choix < 4) {
        const id = `${nom}-${randomUUID()}`;
        const op = randomUUID();
        const r = await c.upsert(T, { id, numero_fiche: `REP-${nom}-${n}`, nom_client: `Client ${nom} ${n}` }, undefined, op);
        if (r.statut === 200 && !r.corps.idempotent) {
          acceptes.push({ collab: compte, op, type: 'upsert', id });
          versions.set(id, Number((r.corps.record as Record<string, unknown>).version_enregistrement));
          // The phone did not hear the answer and sends the same operation again.
          if (n % 7 === 0) {
            const rejeu = await c.upsert(T, { id, numero_fiche: 'REJEU' }, undefined, op);
            if (rejeu.statut !== 200 || rejeu.corps.idempotent !== true) refus.push(`rejeu ${op}: ${JSON.stringify(rejeu.corps)}`);
          }
        } else refus.push(`création ${r.statut}: ${JSON.stringify(r.corps)}`);
      } else if (choix < 9) {
        const id = ids[n % ids.length];
        const op = randomUUID();
        const r = await c.upsert(T, { id, numero_fiche: `REP-${nom}-${n}`, nom_client: `Modifié ${n}` }, versions.get(id), op);
        if (r.statut === 200 && !r.corps.idempotent) {
          acceptes.push({ collab: compte, op, type: 'upsert', id });
          versions.set(id, Number((r.corps.record as Record<string, unknown>).version_enregistrement));
        } else if (r.statut === 409) {
          // Only this phone edits this record: a conflict says the owner's copy moved on its own.
          conflits.push(id);
          versions.set(id, Number((r.corps.current as Record<string, unknown>).version_enregistrement));
        } else refus.push(`modification ${r.statut}: ${JSON.stringify(r.corps)}`);
      } else {
        const id = ids[n % ids.length];
        const op = randomUUID();
        const r = await c.supprimer(T, id, op);
        if (r.statut === 200 && !r.corps.idempotent) {
          acceptes.push({ collab: compte, op, type: 'delete', id });
          versions.delete(id);
        } else refus.push(`suppression ${r.statut}: ${JSON.stringify(r.corps)}`);
      }
      // Reads keep the session alive and weigh on the server as phones do.
      if (n % 3 === 0) await c.snapshot();
    } catch (e) {
      refus.push(`réseau: ${String(e)}`);
    }
    await pause(250 + Math.random() * 500);
  }
}

test(`${COLLABORATEURS} collaborateurs pendant ${SECONDES} s : chaque changement accepté arrive une seule fois`, async () => {
  test.setTimeout((SECONDES + 900) * 1000);
  const atelier = await AtelierBureau.demarrer();
  try {
    await creerProprietaire(atelier);
    const comptes: { identifiant: string; code: string; pin: string; motDePasse: string }[] = [];
    for (let i = 0; i < COMPTES; i++) {
      const c = { nom: `Endurance ${i}`, identifiant: `endu${i}`, motDePasse: `endurance-${i}`, pin: String(100000 + i), role: 'gestionnaire' };
      let code = await creerCollaborateur(atelier, c);
      // The block of the previous invitation may still be on screen for a moment.
      for (let essai = 0; comptes.some((p) => p.code === code) && essai < 100; essai++) {
        await pause(100);
        code = (await atelier.texteTestId('code-invitation-genere')).trim();
      }
      comptes.push({ ...c, code });
    }
    // Loopback only: the badge shows the LAN address, the phones use the same port on 127.0.0.1.
    const adresse = 'http://127.0.0.1:' + new URL(await activerPartage(atelier)).port;
    const phones = Array.from({ length: COLLABORATEURS }, () => new CollaborateurHttp(adresse));
    const compteDe = (i: number) => comptes[i % COMPTES];
    // The first phone of each account makes its first access; the others log in with the new salt.
    for (let i = 0; i < COLLABORATEURS; i++) {
      const c = compteDe(i);
      const l =
        i < COMPTES
          ? await phones[i].rejoindreEtConnecter(c.code, c.identifiant, c.pin, c.motDePasse, `Endurance ${i}`)
          : await phones[i].connecter(c.identifiant, c.pin, c.motDePasse, `Endurance ${i}`);
      expect(l.statut, JSON.stringify(l.corps)).toBe(200);
    }

    const acceptes: Accepte[] = [];
    const refus: string[] = [];
    const conflits: string[] = [];
    const fin = Date.now() + SECONDES * 1000;
    await Promise.all(
      phones.map((p, i) => collaborer(p, compteDe(i).identifiant, `${compteDe(i).identifiant}-${i}`, fin, acceptes, refus, conflits)),
    );

    // The owner's window pulls every two seconds: wait until the last accepted change is merged.
    const derniers = new Map<string, Accepte>();
    for (const a of acceptes) derniers.set(a.id, a);
    const attendu = () => [...derniers.values()];
    let fiches: Record<string, unknown>[] = [];
    const limite = Date.now() + 300_000;
    while (Date.now() < limite) {
      fiches = await lireTable(atelier, T);
      const parId = new Map(fiches.map((f) => [String(f.id), f]));
      const manquants = attendu().filter((a) => (a.type === 'delete' ? parId.has(a.id) : parId.get(a.id)?.op_uuid !== a.op));
      if (manquants.length === 0) break;
      await pause(2_000);
    }
    await pause(6_000); // a late duplicate would show up within a few cycles
    fiches = await lireTable(atelier, T);
    const journal = await lireTable<Journal>(atelier, 'journal');

    const parId = new Map(fiches.map((f) => [String(f.id), f]));
    const entreesParId = new Map<string, number>();
    const suppressionsParCollab = new Map<string, number>();
    for (const e of journal) {
      if ((e.action === 'CREATION' || e.action === 'MODIFICATION') && e.cible.startsWith(T + ':'))
        entreesParId.set(e.cible.slice(T.length + 1), (entreesParId.get(e.cible.slice(T.length + 1)) ?? 0) + 1);
      if (e.action === 'SUPPRESSION_GROUPEE' && e.cible === T)
        suppressionsParCollab.set(e.utilisateur, (suppressionsParCollab.get(e.utilisateur) ?? 0) + 1);
    }
    const upsertsParId = new Map<string, number>();
    const suppressionsAttendues = new Map<string, number>();
    for (const a of acceptes) {
      if (a.type === 'upsert') upsertsParId.set(a.id, (upsertsParId.get(a.id) ?? 0) + 1);
      else suppressionsAttendues.set(a.collab, (suppressionsAttendues.get(a.collab) ?? 0) + 1);
    }
    const ecarts: string[] = [];
    for (const [id, n] of upsertsParId) if (entreesParId.get(id) !== n) ecarts.push(`${id}: ${n} acceptés, ${entreesParId.get(id) ?? 0} au journal`);
    for (const [id] of entreesParId) if (!upsertsParId.has(id)) ecarts.push(`${id}: au journal sans changement accepté`);
    for (const [u, n] of suppressionsAttendues)
      if (suppressionsParCollab.get(u) !== n) ecarts.push(`${u}: ${n} suppressions acceptées, ${suppressionsParCollab.get(u) ?? 0} au journal`);
    for (const a of attendu()) {
      const f = parId.get(a.id);
      if (a.type === 'delete' ? f !== undefined : f?.op_uuid !== a.op) ecarts.push(`${a.id}: état final différent du dernier changement accepté`);
    }
    const sorte = (e: string) => (e.includes('au journal') ? 'journal' : e.includes('suppressions') ? 'suppressions' : 'etat_final');
    const parSorte: Record<string, number> = {};
    for (const e of ecarts) parSorte[sorte(e)] = (parSorte[sorte(e)] ?? 0) + 1;
    const resultat = {
      collaborateurs: COLLABORATEURS,
      comptes: COMPTES,
      secondes: SECONDES,
      changements_acceptes: acceptes.length,
      upserts: acceptes.filter((a) => a.type === 'upsert').length,
      suppressions: acceptes.filter((a) => a.type === 'delete').length,
      conflits_409: conflits.length,
      refus_ou_erreurs: refus.length,
      ecarts: ecarts.length,
      ecarts_par_sorte: parSorte,
      entrees_journal: journal.length,
    };
    console.log(JSON.stringify(resultat, null, 2));
    expect(ecarts.slice(0, 20)).toEqual([]);
    expect(refus.slice(0, 20)).toEqual([]);
    expect(acceptes.length).toBeGreaterThan(COLLABORATEURS);
  } finally {
    await atelier.arreter();
  }
});
