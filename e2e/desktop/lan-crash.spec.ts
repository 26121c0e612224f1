// The owner's application killed outright (SIGKILL) at random moments while
// a collaborator keeps sending changes: every change that was answered 200 is
// in the owner's store exactly once after a restart and a new sharing start.
import { expect, test } from '@playwright/test';
import { randomUUID } from 'node:crypto';
import { setTimeout as pause } from 'node:timers/promises';

import { AtelierBureau } from './atelier';
import { CollaborateurHttp } from './collaborateur-http';
import { activerPartage, creerCollaborateur, creerProprietaire, deverrouiller, lireTable } from './partage';

const T = 'reparations_atelier';
const TOTAL = 200;
const TOURS = 4;
const COLLAB = { nom: 'Ama Owusu', identifiant: 'ama', motDePasse: 'atelier-ama', pin: '135790', role: 'operateur' };

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

interface Envoi {
  op: string;
  id: string;
  n: number;
}

test('no accepted change is lost or doubled when the owner application is killed at random moments', async () => {
  test.setTimeout(600_000);
  await creerProprietaire(atelier);
  const code = await creerCollaborateur(atelier, COLLAB);
  const collaborateur = new CollaborateurHttp(await activerPartage(atelier));
  expect((await collaborateur.rejoindreEtConnecter(code, COLLAB.identifiant, COLLAB.pin, COLLAB.motDePasse, 'Tablette Ama')).statut).toBe(200);

  const acceptees = new Map<string, Envoi>();
  // Unanswered ones are sent again with the same op_uuid, as a phone's offline queue does.
  let aRenvoyer: Envoi[] = [];
  let suivant = 0;
  let interrompus = 0;
  const envoyer = async (e: Envoi): Promise<boolean> => {
    try {
      const r = await collaborateur.upsert(T, { id: e.id, numero_fiche: 'REP-CR-' + e.n, nom_client: 'Crash ' + e.n }, undefined, e.op as ReturnType<typeof randomUUID>);
      if (r.statut !== 200) throw new Error(`refus ${r.statut} ${JSON.stringify(r.corps)}`);
      acceptees.set(e.op, e);
      return true;
    } catch (err) {
      if (err instanceof Error && err.message.startsWith('refus')) throw err;
      aRenvoyer.push(e);
      return false;
    }
  };

  for (let tour = 0; tour < TOURS; tour++) {
    const quota = Math.ceil(TOTAL / TOURS);
    let arret = false;
    const flux = (async () => {
      const file = aRenvoyer;
      aRenvoyer = [];
      for (const e of file) {
        if (arret) aRenvoyer.push(e);
        else await envoyer(e);
      }
      for (let i = 0; i < quota && suivant < TOTAL; i++) {
        const e = { op: randomUUID(), id: randomUUID(), n: suivant++ };
        if (arret) aRenvoyer.push(e);
        else await envoyer(e);
        // A phone's pace: the stream outlasts the kill below, across several pull cycles.
        await pause(40);
      }
    })();
    await pause(300 + Math.random() * quota * 30);
    await atelier.tuer();
    arret = true;
    await flux;
    if (aRenvoyer.length > 0) interrompus++;
    await atelier.ouvrir();
    await deverrouiller(atelier);
    collaborateur.adresse = await activerPartage(atelier);
  }
  for (const e of aRenvoyer.splice(0)) expect(await envoyer(e)).toBe(true);
  expect(acceptees.size).toBe(TOTAL);
  expect(interrompus).toBeGreaterThan(0);

  // A few pull cycles bring whatever the server still held.
  const attendus = new Set([...acceptees.values()].map((e) => e.id));
  let fiches: { id: string; op_uuid: string }[] = [];
  for (let i = 0; i < 60; i++) {
    fiches = await lireTable<{ id: string; op_uuid: string }>(atelier, T);
    if ([...attendus].every((id) => fiches.some((f) => f.id === id))) break;
    await pause(500);
  }
  const ids = fiches.map((f) => f.id);
  expect([...attendus].filter((id) => !ids.includes(id))).toEqual([]);
  expect(ids.length).toBe(attendus.size);
  // Exactly once: one creation each in the journal, never a second version.
  const journal = await lireTable<{ action: string; cible: string; utilisateur: string }>(atelier, 'journal');
  const creations = new Map<string, number>();
  for (const e of journal) if (e.action === 'CREATION' && e.utilisateur === 'ama') creations.set(e.cible, (creations.get(e.cible) ?? 0) + 1);
  expect([...attendus].filter((id) => creations.get(`${T}:${id}`) !== 1)).toEqual([]);
  expect(journal.filter((e) => e.action === 'MODIFICATION' && e.utilisateur === 'ama')).toEqual([]);
});
