import 'fake-indexeddb/auto';
import Dexie from 'dexie';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { surChangement } from '../changements';
import { CLE_META_TOMBSTONES, TABLE_COMPTES, TABLE_JOURNAL, TABLE_META, TABLE_PARAMETRES } from '../cles';
import { MODULES } from '../catalogue';
import { ecrireCompte, ecrireMeta, ecrireParametre } from './acces';
import { base } from './base';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { ajouterJournal } from './journal';
import { appliquerTombstones } from './tombstones';
import { baseIsoleeParTest } from './test-outils';

const T = 'reparations_atelier';
const MODULES_ET_JOURNAL = [...MODULES.map((m) => m.table), TABLE_JOURNAL];

baseIsoleeParTest();

// Every event the store sends while a case runs, each as a sorted list, and
// whether it was sent from inside a transaction (it must never be).
let evenements: string[][];
let depuisTransaction: boolean[];
let arret: () => void;
beforeEach(() => {
  evenements = [];
  depuisTransaction = [];
});
afterEach(() => arret?.());
const ecouter = () => {
  arret = surChangement((tables) => {
    evenements.push([...tables].sort());
    depuisTransaction.push(Dexie.currentTransaction !== null);
  });
};
const trie = (...tables: string[]) => [...tables].sort();

describe('tables signalled after each committed write', () => {
  const cas: { nom: string; preparer?: () => Promise<unknown>; ecrire: () => Promise<unknown>; attendu: string[][] }[] = [
    { nom: 'save', ecrire: () => enregistrerFiche(T, { nom_client: 'A' }, 'u'), attendu: [trie(T, TABLE_JOURNAL)] },
    {
      nom: 'save that revives a deleted record',
      preparer: () => ecrireMeta(CLE_META_TOMBSTONES, [{ table: T, id: 'f1', deleted_at: 'd', deleted_by: 'x' }]),
      ecrire: () => enregistrerFiche(T, { id: 'f1' }, 'u'),
      attendu: [trie(T, TABLE_JOURNAL, TABLE_META)],
    },
    { nom: 'save in training mode', ecrire: () => enregistrerFiche(T, { nom_client: 'A' }, 'u', true), attendu: [[T]] },
    {
      nom: 'operation delivered twice',
      preparer: () => enregistrerFiche(T, { id: 'f1', op_uuid: 'op-1' }, 'u'),
      ecrire: () => enregistrerFiche(T, { id: 'f1', op_uuid: 'op-1' }, 'u'),
      attendu: [],
    },
    { nom: 'group delete', ecrire: () => supprimerFiches(T, ['a', 'b'], 'u'), attendu: [trie(T, TABLE_JOURNAL, TABLE_META)] },
    { nom: 'group delete of nothing', ecrire: () => supprimerFiches(T, [], 'u'), attendu: [] },
    {
      nom: 'received tombstones',
      preparer: () => enregistrerFiche(T, { id: 'f1' }, 'u'),
      ecrire: () => appliquerTombstones([{ table: T, id: 'f1', deleted_at: 'd', deleted_by: 'x' }], 'u'),
      attendu: [[T], [TABLE_META], [TABLE_JOURNAL]],
    },
    { nom: 'samples generated', ecrire: () => genererExemples('u'), attendu: [trie(...MODULES_ET_JOURNAL)] },
    { nom: 'samples erased', preparer: () => genererExemples('u'), ecrire: () => effacerExemples('u'), attendu: [trie(...MODULES_ET_JOURNAL)] },
    { nom: 'account', ecrire: () => ecrireCompte({ id: 'c1' }), attendu: [[TABLE_COMPTES]] },
    { nom: 'setting', ecrire: () => ecrireParametre('structure', {}), attendu: [[TABLE_PARAMETRES]] },
    { nom: 'journal entry on its own', ecrire: () => ajouterJournal('u', 'MAJ_PARAMETRES', 'structure', ''), attendu: [[TABLE_JOURNAL]] },
  ];

  it.each(cas)('$nom', async ({ preparer, ecrire, attendu }) => {
    await preparer?.();
    ecouter();
    await ecrire();
    expect(evenements).toEqual(attendu);
    expect(depuisTransaction.every((d) => !d)).toBe(true);
  });
});

describe('nothing is signalled for a write that did not commit', () => {
  it.each([
    {
      nom: 'journal append fails inside the save',
      ecrire: () => {
        base().table(TABLE_JOURNAL).hook('creating', () => {
          throw new Error('panne journal');
        });
        return enregistrerFiche(T, { nom_client: 'A' }, 'u');
      },
    },
    { nom: 'save into a table that is not a module table', ecrire: () => enregistrerFiche(TABLE_COMPTES, { id: 'x' }, 'u') },
    {
      nom: 'tombstone write fails inside the delete',
      ecrire: () => {
        base().table(TABLE_META).hook('creating', () => {
          throw new Error('panne meta');
        });
        return supprimerFiches(T, ['a'], 'u');
      },
    },
  ])('$nom', async ({ ecrire }) => {
    ecouter();
    await expect(ecrire()).rejects.toThrow();
    expect(evenements).toEqual([]);
  });
});

it('a throwing listener does not fail the save', async () => {
  const arretPanne = surChangement(() => {
    throw new Error('écran en panne');
  });
  const erreur = console.error;
  console.error = () => undefined;
  try {
    await expect(enregistrerFiche(T, { nom_client: 'A' }, 'u')).resolves.toMatchObject({ nom_client: 'A' });
  } finally {
    console.error = erreur;
    arretPanne();
  }
});
