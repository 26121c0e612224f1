import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';

import { enregistrerFiche, listerFiches, lireJournalRecent } from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import {
  ajouterConflits,
  conflitsEnAttente,
  lignesConflit,
  resoudreConflit,
  retirerConflit,
  titreConflits,
  viderConflits,
  type ClientConflitWifi,
  type Conflit,
} from './conflits';

baseIsoleeParTest();
const T = 'reparations_atelier';

const paquet = (local: Record<string, unknown>, distant: Record<string, unknown>): Conflit => ({ table: T, id: 'rec-0123456789abcdef', local, distant, source: 'paquet' });

describe('conflict dialog contents', () => {
  it.each([
    [3, 'Conflit de synchronisation (3 restants)'],
    [2, 'Conflit de synchronisation (2 restants)'],
    [1, 'Conflit de synchronisation (1 restant)'],
  ])('%i waiting: %s', (n, titre) => expect(titreConflits(n)).toBe(titre));

  it('lists local fields in order, then distant-only ones, without the seven envelope fields, differences flagged', () => {
    const enveloppe = { id: 'x', op_uuid: 'o', cree_le: 'a', modifie_le: 'b', version_enregistrement: 4, est_exemple: false, est_formation: false };
    const lignes = lignesConflit(
      paquet(
        { ...enveloppe, modele_appareil: 'A54', nom_client: 'Awa', inconnu: null },
        { ...enveloppe, nom_client: 'Awa B.', modele_appareil: 'A54', numero_imei: '3569', op_uuid: 'autre' },
      ),
    );
    expect(lignes).toEqual([
      { cle: 'modele_appareil', libelle: 'Marque & modèle', local: 'A54', distant: 'A54', differe: false },
      { cle: 'nom_client', libelle: 'Nom du client', local: 'Awa', distant: 'Awa B.', differe: true },
      { cle: 'inconnu', libelle: 'inconnu', local: '—', distant: '—', differe: false },
      { cle: 'numero_imei', libelle: 'IMEI / N° série', local: '—', distant: '3569', differe: true },
    ]);
  });

  it('the list keeps arrival order; settling removes that conflict, back empties it', () => {
    const [a, b, c] = ['a', 'b', 'c'].map((id) => ({ ...paquet({}, {}), id }));
    ajouterConflits([a, b]);
    ajouterConflits([c]);
    expect(conflitsEnAttente()).toEqual([a, b, c]);
    retirerConflit(a);
    expect(conflitsEnAttente()).toEqual([b, c]);
    viderConflits();
    expect(conflitsEnAttente()).toEqual([]);
  });
});

describe('resoudreConflit', () => {
  it.each([
    { choix: 'distant' as const, local: 4, distant: 4, version: 5, action: 'CONFLIT_RESOLU_DISTANT', nom: 'Paquet', message: 'version distante appliquée' },
    { choix: 'local' as const, local: 2, distant: undefined, version: 3, action: 'CONFLIT_RESOLU_LOCAL', nom: 'Ici', message: 'version locale conservée' },
  ])('package conflict $local vs $distant, $choix → version $version, $action', async (c) => {
    await enregistrerFiche(T, { id: 'rec-0123456789abcdef', nom_client: 'Ici' }, 'u');
    const r = await resoudreConflit(
      paquet({ id: 'rec-0123456789abcdef', nom_client: 'Ici', version_enregistrement: c.local, op_uuid: 'l' }, { id: 'rec-0123456789abcdef', nom_client: 'Paquet', version_enregistrement: c.distant, op_uuid: 'd' }),
      c.choix,
      'patron',
    );
    expect(r).toEqual({ ok: true, recompter: true, message: 'Conflit résolu sur rec-012345 (' + c.message + ').' });
    const [f] = await listerFiches(T);
    expect(f).toMatchObject({ nom_client: c.nom, version_enregistrement: c.version });
    expect(['l', 'd']).not.toContain(f.op_uuid);
    const [dernier] = await lireJournalRecent(1);
    expect(dernier).toMatchObject({ utilisateur: 'patron', action: c.action, cible: `${T}:rec-0123456789abcdef`, details: 'version=' + c.version });
  });

  // A fake collaborator client: records what the LAN branch asks of it.
  const client = (): ClientConflitWifi & { ordre: string[] } => {
    const ordre: string[] = [];
    return {
      ordre,
      modeCollaborateur: true,
      jeton: 'jeton',
      envoyerMutation: vi.fn(async (req: Record<string, unknown>) => {
        ordre.push('envoyer');
        return req;
      }),
      retirerDeLaFile: vi.fn(() => void ordre.push('file')),
      rafraichirSnapshot: vi.fn(async () => void ordre.push('rafraichir')),
    };
  };
  const wifi: Conflit = { table: T, id: 'r1', local: { id: 'r1', nom_client: 'Téléphone', version_enregistrement: 3 }, distant: { id: 'r1', nom_client: 'Serveur', version_enregistrement: 7 }, source: 'wifi' };

  it('LAN "local": a forced upsert of the local record on the distant version, then queue and refresh; nothing written here', async () => {
    const c = client();
    expect(await resoudreConflit(wifi, 'local', 'ali', c)).toEqual({ ok: true });
    expect(c.ordre).toEqual(['envoyer', 'file', 'rafraichir']);
    expect(c.envoyerMutation).toHaveBeenCalledWith(
      expect.objectContaining({ type: 'upsert', table: T, record: wifi.local, base_version: 7, force: true, op_uuid: expect.any(String), cree_le: expect.any(String) }),
    );
    expect(c.retirerDeLaFile).toHaveBeenCalledWith(T, 'r1');
    expect(await listerFiches(T)).toEqual([]);
  });

  it('LAN "distant" sends nothing; an unreachable server does not fail the settlement', async () => {
    const c = client();
    await resoudreConflit(wifi, 'distant', 'ali', c);
    expect(c.ordre).toEqual(['file', 'rafraichir']);
    const panne = { ...client(), envoyerMutation: vi.fn(() => Promise.reject(new Error('hors ligne'))) };
    expect(await resoudreConflit(wifi, 'local', 'ali', panne)).toEqual({ ok: true });
    expect(panne.rafraichirSnapshot).toHaveBeenCalled();
  });
});
