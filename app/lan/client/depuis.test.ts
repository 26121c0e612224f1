// @vitest-environment jsdom
// Reads that ask for the changes since the revision held: the tables they lead to
// must be those of a whole snapshot at the same revision, with the queue laid over.
import { afterEach, describe, expect, it, vi } from 'vitest';

import { CLE_SESSION_WIFI_TOKEN, type FicheModule } from '../../records';
import { ClientCollaborateur } from './client';
import { mettreEnFile, lireFile } from './stockage';
import { superposerFile, type TablesSnapshot } from './tables';
import { serveurFactice } from './test-outils';

const T = 'reparations_atelier';
const S = 'stock_pieces_smartphones';
const COMPTE = { id: 'c1', identifiant: 'kofi', nom_complet: 'Kofi', role: 'gestionnaire', actif: true };
const fiche = (id: string, version: number) => ({ id, version_enregistrement: version, nom_client: id + ' v' + version }) as unknown as FicheModule;

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
  sessionStorage.clear();
});

/** The server as phones see it: whole tables, and which ids changed at which revision since its start. */
class ServeurModele {
  revision = 5;
  serie = 'depart-1';
  debut = 5;
  tables = new Map<string, Map<string, FicheModule>>([
    [T, new Map()],
    [S, new Map()],
  ]);
  journal: { revision: number; table: string; id: string }[] = [];
  reponses: string[] = [];

  ecrire(table: string, f: FicheModule) {
    this.tables.get(table)!.set(f.id, f);
    this.journal.push({ revision: ++this.revision, table, id: f.id });
  }
  supprimer(table: string, id: string) {
    this.tables.get(table)!.delete(id);
    this.journal.push({ revision: ++this.revision, table, id });
  }
  redemarrer() {
    this.serie += '+';
    this.revision++;
    this.debut = this.revision;
    this.journal = [];
  }
  tablesEntieres() {
    return Object.fromEntries([...this.tables].map(([t, m]) => [t, [...m.values()]]));
  }
  repondre(chemin: string) {
    const q = new URLSearchParams(chemin.split('?')[1] ?? '');
    const depuis = Number(q.get('depuis'));
    const entete = { ok: true, compte: COMPTE, revision: this.revision, serie: this.serie };
    if (q.get('serie') !== this.serie || !(depuis >= this.debut && depuis <= this.revision)) {
      this.reponses.push('entier');
      return { ...entete, structure: {}, tables: this.tablesEntieres(), tombstones: [] };
    }
    this.reponses.push('changements');
    const tables: Record<string, FicheModule[]> = {};
    const supprimees: Record<string, string[]> = {};
    for (const e of this.journal.filter((x) => x.revision > depuis)) {
      const f = this.tables.get(e.table)!.get(e.id);
      if (f) (tables[e.table] ??= []).push(f);
      else (supprimees[e.table] ??= []).push(e.id);
    }
    return { ...entete, changements: true, depuis, tables, supprimees };
  }
}

const parId = (tables: TablesSnapshot) =>
  Object.fromEntries(Object.entries(tables).map(([t, l]) => [t, Object.fromEntries(l.map((f) => [f.id, f]))]));

describe('changes since the revision held', () => {
  it('a sequence of changes answers gives the tables of the whole snapshot at the same revision, queue laid over', async () => {
    const modele = new ServeurModele();
    modele.ecrire(T, fiche('a', 1));
    modele.ecrire(T, fiche('b', 1));
    modele.ecrire(S, fiche('s', 1));
    let faussee = false;
    const serveur = serveurFactice({
      'GET /api/wifi/snapshot': (r) => {
        const corps = modele.repondre(r.chemin);
        // One answer that does not follow from the revision sent: the client must read everything.
        if (faussee && 'changements' in corps) {
          faussee = false;
          return { corps: { ...corps, depuis: 1 } };
        }
        return { corps };
      },
    });
    const client = new ClientCollaborateur();
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    await client.ouvrirSession({ ok: true, token: 'jeton-kofi', compte: COMPTE, structure: {} });
    mettreEnFile({ op_uuid: 'q1', type: 'upsert', table: T, record: fiche('b', 9) });
    mettreEnFile({ op_uuid: 'q2', type: 'delete', table: S, id: 's' });

    const etapes: [string, () => void][] = [
      ['a record written', () => modele.ecrire(T, fiche('c', 1))],
      ['a record replaced', () => modele.ecrire(T, fiche('a', 2))],
      ['a record removed', () => modele.supprimer(T, 'c')],
      ['removed then written again', () => (modele.supprimer(T, 'a'), modele.ecrire(T, fiche('a', 3)))],
      ['nothing', () => undefined],
      ['the record under the queue changed', () => modele.ecrire(T, fiche('b', 2))],
      ['another table', () => modele.ecrire(S, fiche('t', 1))],
      ['an answer that does not fit', () => ((faussee = true), modele.ecrire(T, fiche('d', 1)))],
      ['the server started again', () => (modele.redemarrer(), modele.ecrire(T, fiche('e', 1)))],
      ['after the restart', () => modele.supprimer(T, 'e')],
    ];
    for (const [nom, etape] of etapes) {
      etape();
      await client.rafraichirSnapshot();
      expect(parId(client.lireEtat().tables), nom).toEqual(parId(superposerFile(modele.tablesEntieres(), lireFile())));
    }
    expect(serveur.vers('/api/wifi/snapshot').map((r) => r.chemin)[0]).toBe('/api/wifi/snapshot?depuis=0');
    expect(modele.reponses.filter((r) => r === 'changements').length).toBeGreaterThan(5);
    // The answer that did not fit and the new start were each followed by a whole read.
    expect(modele.reponses.filter((r) => r === 'entier')).toHaveLength(3);
  });
});
