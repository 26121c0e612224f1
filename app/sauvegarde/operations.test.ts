import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { creerProprietaire, verifierDeverrouillage, chargerComptes } from '../access';
import { installerHote, retirerPonts } from '../host/ponts-essai';
import {
  PROFIL_PAR_DEFAUT,
  appliquerTombstones,
  chiffrerSauvegarde,
  ecrireCompte,
  enregistrerFiche,
  sauverProfilOrganisation,
  lireJournalRecent,
  lireParametre,
  lireTombstones,
  listerFiches,
  restaurerDonnees,
  supprimerFiches,
  texteConteneur,
  type ConteneurSauvegarde,
} from '../records';
import { baseIsoleeParTest, instantaneBase } from '../records/stockage/test-outils';
import {
  MESSAGE_PAQUET_INVALIDE,
  MESSAGE_PHRASE_COURTE,
  MESSAGE_SAUVEGARDE_INVALIDE,
  exporterPaquetSync,
  exporterSauvegarde,
  importerPaquetSync,
  restaurerSauvegarde,
} from './operations';

baseIsoleeParTest();
afterEach(() => {
  retirerPonts();
  vi.restoreAllMocks();
});

const PHRASE = 'phrase-secrete';
const REP = 'reparations_atelier';
const STOCK = 'stock_pieces_smartphones';
const fiche = (id: string, version: number, champs: Record<string, unknown> = {}) => ({
  id,
  op_uuid: `op-${id}-${version}`,
  version_enregistrement: version,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: `2026-01-0${version}T00:00:00.000Z`,
  est_exemple: false,
  est_formation: false,
  client: 'Client ' + id,
  ...champs,
});

/** A backup file made quickly (few iterations: the container carries its count). */
async function fichier(payload: unknown, phrase = PHRASE, iterations = 1000): Promise<string> {
  return texteConteneur(await chiffrerSauvegarde(payload, phrase, iterations));
}

/** Owner, a profile, two modules with records, a tombstone: the store a restore must not disturb on failure. */
async function magasinType(avecPin = false) {
  // Deriving a real PIN costs a second: only the test that unlocks afterwards pays it.
  const profil = { ...PROFIL_PAR_DEFAUT, nomOrganisme: 'Atelier Local' };
  const proprietaire = avecPin ? await creerProprietaire('patron', '123456', profil) : { identifiant: 'patron' };
  if (!avecPin) {
    await ecrireCompte({ id: 'c-1', identifiant: 'patron', role: 'proprietaire', actif: true });
    await sauverProfilOrganisation(profil, 'patron');
  }
  await enregistrerFiche(REP, { client: 'Local 1' }, 'patron');
  await enregistrerFiche(REP, { client: 'Local 2' }, 'patron');
  await enregistrerFiche(STOCK, { designation: 'Écran' }, 'patron');
  const partie = await enregistrerFiche(STOCK, { designation: 'Batterie' }, 'patron');
  await supprimerFiches(STOCK, [partie.id], 'patron');
  return proprietaire;
}

const PAYLOAD = {
  application: 'com.talven.atelier_mobile',
  exporte_le: '2026-02-01T10:00:00.000Z',
  structure: { nomOrganisme: 'Atelier Sauvegardé', devise: 'CDF' },
  [REP]: [fiche('r-1', 1), fiche('r-2', 4, { est_exemple: true }), fiche('r-3', 2, { est_formation: true })],
  [STOCK]: [fiche('s-1', 1)],
};

describe('restore of an encrypted backup', () => {
  it('replaces the module tables named and the profile, keeps the accounts, and journals the counts', async () => {
    const proprietaire = await magasinType(true);
    const avant = await instantaneBase();
    const r = await restaurerSauvegarde(await fichier(PAYLOAD), PHRASE, 'patron');
    expect(r).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 2 module(s), 4 fiche(s).' });
    expect(r.profil).toMatchObject({ nomOrganisme: 'Atelier Sauvegardé', devise: 'CDF', villeSignature: 'Brazzaville', niveaux: [] });
    expect(await listerFiches(REP)).toEqual(PAYLOAD[REP]);
    expect(await listerFiches(STOCK)).toEqual(PAYLOAD[STOCK]);
    expect(await lireParametre('structure')).toEqual(PAYLOAD.structure);
    const apres = await instantaneBase();
    for (const intacte of ['comptes', 'meta', 'formation', 'appareils_reconditionnes']) expect(apres[intacte]).toEqual(avant[intacte]);
    const [entree] = await lireJournalRecent(1);
    expect(entree).toMatchObject({ utilisateur: 'patron', action: 'RESTAURATION_SAUVEGARDE', cible: 'base_locale', details: 'tables=2;lignes=4' });
    // The same PIN still opens the workspace.
    expect(await verifierDeverrouillage(await chargerComptes(), proprietaire.identifiant, '123456')).toMatchObject({ ok: true });
  });

  it.each([
    { cas: 'an empty list empties its table', payload: { [REP]: [] }, message: 'Sauvegarde restaurée : 1 module(s), 0 fiche(s).', details: 'tables=1;lignes=0' },
    {
      cas: 'unknown tables restore nothing but the profile',
      payload: { structure: { nomOrganisme: 'Autre' }, inconnue: [fiche('x', 1)], [STOCK]: 'pas une liste' },
      message: 'Sauvegarde restaurée : 0 module(s), 0 fiche(s).',
      details: 'tables=0;lignes=0',
    },
  ])('$cas', async ({ payload, message, details }) => {
    await magasinType();
    const stockAvant = await listerFiches(STOCK);
    const r = await restaurerSauvegarde(await fichier(payload), PHRASE, '');
    expect(r.message).toBe(message);
    if ('structure' in payload) {
      expect(r.profil?.nomOrganisme).toBe('Autre');
      expect(await lireParametre('structure')).toEqual({ nomOrganisme: 'Autre' });
    } else expect(r.profil).toBeUndefined();
    if (REP in payload) expect(await listerFiches(REP)).toEqual([]);
    expect(await listerFiches(STOCK)).toEqual(stockAvant);
    expect((await lireJournalRecent(1))[0]).toMatchObject({ utilisateur: 'proprietaire', details });
  });

  it('a failure after the first table was replaced leaves every table as it was', async () => {
    await magasinType();
    const avant = await instantaneBase();
    // The second table's record has no key: the store refuses it once the first table is already replaced.
    const casse = { ...PAYLOAD, [STOCK]: [{ designation: 'sans id' }] };
    await expect(restaurerDonnees(casse, 'patron')).rejects.toThrow();
    expect(await instantaneBase()).toEqual(avant);
    expect(await restaurerSauvegarde(await fichier(casse), PHRASE, 'patron')).toEqual({ ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE });
    expect(await instantaneBase()).toEqual(avant);
  });

  type Alteration = (c: ConteneurSauvegarde) => unknown;
  const basculer = (liste: number[], i: number) => liste.map((b, j) => (j === i ? b ^ 0x01 : b));
  const CORRUPTIONS: { cas: string; alterer?: Alteration; texte?: string; phrase?: string }[] = [
    { cas: 'one bit of sel', alterer: (c) => ({ ...c, sel: basculer(c.sel, 3) }) },
    { cas: 'one bit of iv', alterer: (c) => ({ ...c, iv: basculer(c.iv, 11) }) },
    { cas: 'one bit of the ciphertext', alterer: (c) => ({ ...c, donnees: basculer(c.donnees, 0) }) },
    { cas: 'one bit of the tag', alterer: (c) => ({ ...c, donnees: basculer(c.donnees, c.donnees.length - 1) }) },
    { cas: 'truncated donnees', alterer: (c) => ({ ...c, donnees: c.donnees.slice(0, -5) }) },
    { cas: 'iterations absent (600000 is used, not the writer’s 1000)', alterer: ({ iterations: _, ...c }) => c },
    { cas: 'a byte value out of range', alterer: (c) => ({ ...c, iv: [...c.iv.slice(0, 11), 256] }) },
    { cas: 'the wrong pass-phrase', phrase: 'phrase-secretE' },
    { cas: 'a file that is not JSON', texte: 'ceci n’est pas du JSON' },
    { cas: 'JSON that is not a container', texte: JSON.stringify({ reparations_atelier: [] }) },
    { cas: 'a JSON list', texte: '[1, 2, 3]' },
    { cas: 'a truncated file', alterer: (c) => JSON.stringify(c, null, 2).slice(0, 400) },
    { cas: 'a byte list holding text', alterer: (c) => ({ ...c, donnees: ['12', ...c.donnees.slice(1)] }) },
    { cas: 'a byte list holding a value over 255', alterer: (c) => ({ ...c, donnees: [...c.donnees.slice(0, -1), 300] }) },
  ];

  it.each(CORRUPTIONS)('refuses $cas and changes nothing', async ({ alterer, texte, phrase }) => {
    await magasinType();
    const avant = await instantaneBase();
    const conteneur = await chiffrerSauvegarde(PAYLOAD, PHRASE, 1000);
    const altere = alterer ? alterer(conteneur) : conteneur;
    const contenu = texte ?? (typeof altere === 'string' ? altere : JSON.stringify(altere, null, 2));
    expect(await restaurerSauvegarde(contenu, phrase ?? PHRASE, 'patron')).toEqual({ ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE });
    expect(await instantaneBase()).toEqual(avant);
  });

  it('refuses 500 MB of random bytes after reading one slice of them', async () => {
    await magasinType();
    const avant = await instantaneBase();
    let lus = 0;
    // Made on demand: the test holds one slice at a time, as the restore should.
    let graine = 12345;
    const aleatoire = {
      size: 500 * 1024 * 1024,
      slice(debut: number, fin: number) {
        lus += fin - debut;
        const octets = new Uint8Array(fin - debut);
        for (let i = 0; i < octets.length; i++) octets[i] = (graine = (graine * 1103515245 + 12345) >>> 0) >>> 24;
        return new Blob([octets]);
      },
    };
    expect(await restaurerSauvegarde(aleatoire as unknown as Blob, PHRASE, 'patron')).toEqual({ ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE });
    expect(lus).toBeGreaterThan(0);
    expect(lus).toBeLessThanOrEqual(4 * 1024 * 1024);
    expect(await instantaneBase()).toEqual(avant);
  });
});

describe('five-character pass-phrase', () => {
  it('is refused before the store is read or a file is written, and before a restore reads anything', async () => {
    await magasinType();
    const appels = installerHote(() => 'C:/x');
    await expect(exporterSauvegarde(PROFIL_PAR_DEFAUT, 'abcde')).rejects.toThrow(MESSAGE_PHRASE_COURTE);
    expect(appels).toEqual([]);
    const avant = await instantaneBase();
    expect(await restaurerSauvegarde(await fichier(PAYLOAD), 'abcde', 'patron')).toEqual({ ok: false, message: MESSAGE_PHRASE_COURTE });
    expect(await instantaneBase()).toEqual(avant);
  });
});

describe('backup export', () => {
  it('saves an encrypted file named by the time that restores to the same tables and profile', async () => {
    await magasinType();
    const profil = { ...PROFIL_PAR_DEFAUT, nomOrganisme: 'Session' };
    const appels = installerHote((commande) =>
      commande === 'commencer_fichier_local' ? 'id-1' : commande === 'terminer_fichier_local' ? '/home/u/Documents/TALVEN Atelier Mobile Pro/atl-sauvegarde-1760000000123.talven.json' : undefined,
    );
    vi.spyOn(Date, 'now').mockReturnValue(1760000000123);
    const message = await exporterSauvegarde(profil, PHRASE);
    expect(message).toBe(
      'Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /home/u/Documents/TALVEN Atelier Mobile Pro/atl-sauvegarde-1760000000123.talven.json',
    );
    expect(appels[0].args).toEqual({ dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 'atl-sauvegarde-1760000000123.talven.json' });
    expect(appels.at(-1)).toEqual({ commande: 'terminer_fichier_local', args: { id: 'id-1', ouvrirApres: false } });
    const morceaux = appels.filter((a) => a.commande === 'ajouter_fichier_local').map((a) => Uint8Array.from(atob(String(a.args?.contenuBase64)), (c) => c.charCodeAt(0)));
    const octets = new Uint8Array(await new Blob(morceaux as BlobPart[]).arrayBuffer());
    expect(JSON.parse(new TextDecoder().decode(octets))).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 });
    const tablesAvant = { rep: await listerFiches(REP), stock: await listerFiches(STOCK) };
    await enregistrerFiche(REP, { client: 'Ajoutée après' }, 'patron');
    vi.restoreAllMocks();
    // The file's bytes, as the settings screen reads them.
    expect(await restaurerSauvegarde(octets, PHRASE, 'patron')).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 5 module(s), 3 fiche(s).' });
    expect({ rep: await listerFiches(REP), stock: await listerFiches(STOCK) }).toEqual(tablesAvant);
    expect(await lireParametre('structure')).toEqual(profil);
  });

  it('shows the host’s failure message alone', async () => {
    installerHote(() => {
      throw new Error('disque plein');
    });
    expect(await exporterSauvegarde(PROFIL_PAR_DEFAUT, PHRASE)).toBe("Échec d'enregistrement Windows : disque plein");
  });
});

describe('sync packages', () => {
  const paquet = (tables: Record<string, unknown>, tombstones: unknown[] = []) =>
    JSON.stringify({ version_format: 1, appareil_emetteur: 'ABCD1234', genere_le: '2026-02-01T00:00:00.000Z', tables, tombstones });

  /** Local store for the merge table: versions 2 and 3, one equal version, one training record. */
  async function local() {
    await restaurerDonnees({ [REP]: [fiche('v2', 2), fiche('v3', 3), fiche('egal', 2, { note: 'a' }), fiche('f', 1, { est_formation: true })] }, 'patron');
  }

  it.each([
    { cas: 'version 3 replaces a local 2', entrante: fiche('v2', 3, { client: 'Nouveau' }), compte: '0 ajouté(s), 1 mis à jour', ecrite: true },
    { cas: 'version 2 against a local 3 is ignored', entrante: fiche('v3', 2, { client: 'Ancien' }), compte: '0 ajouté(s), 0 mis à jour', ecrite: false },
    {
      cas: 'equal versions differing only in modifie_le and op_uuid are not a conflict',
      entrante: { ...fiche('egal', 2, { note: 'a' }), modifie_le: '2027-01-01T00:00:00.000Z', op_uuid: 'autre' },
      compte: '0 ajouté(s), 0 mis à jour',
      ecrite: false,
    },
    { cas: 'an unknown id is added as it comes', entrante: fiche('nouvelle', 7), compte: '1 ajouté(s), 0 mis à jour', ecrite: true },
  ])('$cas', async ({ entrante, compte, ecrite }) => {
    await local();
    const avant = await listerFiches(REP);
    const r = await importerPaquetSync(paquet({ [REP]: [entrante] }), 'patron');
    expect(r).toEqual({ message: `Synchronisation : ${compte}, 0 supprimé(s), 0 conflit(s) à arbitrer.`, conflits: [] });
    const stockee = (await listerFiches(REP)).find((f) => f.id === entrante.id);
    expect(stockee).toEqual(ecrite ? entrante : avant.find((f) => f.id === entrante.id));
    // Written as they come: no journal entry besides the restore that built the fixture.
    expect((await lireJournalRecent(1))[0].action).toBe('RESTAURATION_SAUVEGARDE');
  });

  it('equal versions that disagree are queued as conflicts and nothing is written for them', async () => {
    await local();
    const avant = await listerFiches(REP);
    const distante = fiche('egal', 2, { note: 'b' });
    const r = await importerPaquetSync(paquet({ [REP]: [distante, fiche('f', 1, { est_formation: false })] }), 'patron');
    expect(r.message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.');
    expect(r.conflits).toEqual([
      { table: REP, id: 'egal', local: avant.find((f) => f.id === 'egal'), distant: distante, source: 'paquet' },
      // Training records are compared like any other local record.
      { table: REP, id: 'f', local: avant.find((f) => f.id === 'f'), distant: fiche('f', 1, { est_formation: false }), source: 'paquet' },
    ]);
    expect(await listerFiches(REP)).toEqual(avant);
  });

  it('tombstones for records already gone count 0 deleted and are still stored', async () => {
    await local();
    const tombe = { table: REP, id: 'disparue', deleted_at: '2026-01-05T00:00:00.000Z', deleted_by: 'autre' };
    const r = await importerPaquetSync(paquet({}, [tombe]), 'patron');
    expect(r.message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect(await lireTombstones()).toEqual([tombe]);
  });

  it('applies tombstones before the tables, and a record deleted here without its tombstone comes back as added', async () => {
    await local();
    await supprimerFiches(REP, ['v2'], 'patron');
    const tombe = { table: REP, id: 'v3', deleted_at: '2026-01-05T00:00:00.000Z', deleted_by: 'autre' };
    // v3 is both deleted by the package and listed in it (an older copy): the deletion runs first, the record returns.
    const r = await importerPaquetSync(paquet({ [REP]: [fiche('v2', 2), fiche('v3', 3)] }, [tombe]), 'patron');
    expect(r.message).toBe('Synchronisation : 2 ajouté(s), 0 mis à jour, 1 supprimé(s), 0 conflit(s) à arbitrer.');
    expect((await listerFiches(REP)).map((f) => f.id).sort()).toEqual(['egal', 'f', 'v2', 'v3']);
  });

  it.each([
    { cas: 'not JSON', texte: '{ pas du json' },
    { cas: 'JSON that is not an object', texte: '42' },
    { cas: 'a listed record without an id', texte: JSON.stringify({ tables: { [REP]: [fiche('ok', 1), { client: 'sans id' }] }, tombstones: [{ table: REP, id: 'v2' }] }) },
    // Once deleted v2 without a journal entry before failing on the null.
    { cas: 'a null tombstone after a valid one', texte: JSON.stringify({ tables: { [REP]: [fiche('ok', 1)] }, tombstones: [{ table: REP, id: 'v2' }, null] }) },
    { cas: 'a tombstone that is a text', texte: JSON.stringify({ tables: {}, tombstones: [{ table: REP, id: 'v2' }, 'v3'] }) },
    // Cut inside the second record's list: the first lot and the tombstone must not have gone in.
    { cas: 'a truncated package', texte: paquet({ [REP]: [fiche('ok', 1), fiche('v2', 9)] }, [{ table: REP, id: 'v3' }]).slice(0, -40) },
    { cas: 'a package cut before its last brace', texte: paquet({ [REP]: [fiche('ok', 1)] }, [{ table: REP, id: 'v2' }]).slice(0, -1) },
    { cas: 'random bytes', texte: new Blob([Uint8Array.from({ length: 3 * 1024 * 1024 }, (_, i) => (i * 2654435761) >>> 24)]) },
    { cas: 'random bytes after a package opening', texte: new Blob(['{"tables":{"' + REP + '":[{"id":"a","x":"', Uint8Array.from({ length: 1 << 20 }, (_, i) => (i * 40503) >>> 8)]) },
    { cas: 'bytes that are not UTF-8 inside a record', texte: new Blob(['{"tables":{"' + REP + '":[{"id":"a","client":"', new Uint8Array([0xff, 0xfe]), '"}]}}']) },
    { cas: 'a JSON list', texte: JSON.stringify([{ tables: { [REP]: [fiche('ok', 1)] } }]) },
    { cas: 'text after the package', texte: paquet({ [REP]: [fiche('ok', 1)] }) + ' {}' },
    { cas: 'a second tables member', texte: '{"tables":{"' + REP + '":[' + JSON.stringify(fiche('ok', 1)) + ']},"tables":{}}' },
    { cas: 'a record that is not valid JSON', texte: '{"tables":{"' + REP + '":[{"id":"ok","version_enregistrement":1,}]}}' },
  ])('refuses $cas and changes nothing', async ({ texte }) => {
    await local();
    const avant = await instantaneBase();
    expect(await importerPaquetSync(texte, 'patron')).toEqual({ message: MESSAGE_PAQUET_INVALIDE, conflits: [] });
    expect(await instantaneBase()).toEqual(avant);
  });

  it('exports the non-training records of every module and the tombstones, and a fresh store imports them all', async () => {
    await local();
    await appliquerTombstones([{ table: STOCK, id: 'x', deleted_at: '2026-01-05T00:00:00.000Z', deleted_by: 'autre' }], 'patron');
    const appels = installerHote((c) => (c === 'commencer_fichier_local' ? 'id-2' : c === 'terminer_fichier_local' ? '/d/sync-atl-1760000000999.json' : undefined));
    vi.spyOn(Date, 'now').mockReturnValue(1760000000999);
    const message = await exporterPaquetSync('ABCD1234');
    expect(message).toBe('Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier enregistré dans : /d/sync-atl-1760000000999.json');
    expect(appels[0].args).toEqual({ dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 'sync-atl-1760000000999.json' });
    const texte = appels
      .filter((a) => a.commande === 'ajouter_fichier_local')
      .map((a) => new TextDecoder().decode(Uint8Array.from(atob(String(a.args?.contenuBase64)), (c) => c.charCodeAt(0))))
      .join('');
    // Written piece by piece, the text is still the package's two-space JSON, byte for byte.
    expect(texte).toBe(JSON.stringify(JSON.parse(texte), null, 2));
    expect(texte).toContain('\n  "version_format": 1,\n  "appareil_emetteur": "ABCD1234",');
    const p = JSON.parse(texte);
    expect(Object.keys(p.tables)).toEqual(['reparations_atelier', 'appareils_reconditionnes', 'stock_pieces_smartphones', 'clients_fournisseurs_atl', 'caisse_reparation_atl']);
    expect(p.tables[REP].map((f: { id: string }) => f.id).sort()).toEqual(['egal', 'v2', 'v3']);
    expect(p.tombstones).toHaveLength(1);
    await restaurerDonnees({ [REP]: [] }, 'patron');
    expect((await importerPaquetSync(texte, 'patron')).message).toBe('Synchronisation : 3 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  });
});
