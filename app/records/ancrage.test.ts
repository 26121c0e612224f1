import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { GardienJournal, confronterAncre, type AncreJournal, type LectureAncre, type PorteAncre } from './ancrage';
import { TABLE_COMPTES, TABLE_JOURNAL } from './cles';
import { base, table } from './stockage/base';
import { empreinteSha256 } from './empreinte';
import { ajouterEntreesJournal, ajouterJournal, lireJournalRecent, texteChaine, verifierJournal, verifierJournalParcouru, type EntreeJournal } from './stockage/journal';
import { restaurerDonnees } from './stockage/sauvegarde';
import { lireTeteJournal } from './stockage/teteJournal';
import { baseIsoleeParTest } from './stockage/test-outils';

baseIsoleeParTest();

/** The host's file, as text: what a corrupted or foreign file looks like is written straight in. */
class FichierAncre implements PorteAncre {
  texte: string | null = null;
  ecritures = 0;
  async lire(): Promise<LectureAncre> {
    if (this.texte === null) return { etat: 'absente' };
    try {
      const a = JSON.parse(this.texte) as AncreJournal;
      if (typeof a.longueur !== 'number' || typeof a.base !== 'string') throw new Error();
      return { etat: 'presente', ancre: a };
    } catch {
      return { etat: 'illisible', message: 'contenu invalide' };
    }
  }
  async ecrire(a: { base: string; longueur: number; hash: string; horodatage: string }) {
    this.ecritures++;
    this.texte = JSON.stringify({ ...a, ancre_le: '2026-12-31T10:15:00.000Z' });
  }
  get ancre(): AncreJournal {
    return JSON.parse(this.texte ?? 'null') as AncreJournal;
  }
}

const entrees = () => table<EntreeJournal>(TABLE_JOURNAL);
const dansLOrdre = async () => (await lireJournalRecent(1_000_000)).reverse();
/** An entry chained after `p`, written behind the application's back. */
function enchainee(p: EntreeJournal, details: string): EntreeJournal {
  const e: EntreeJournal = {
    id: crypto.randomUUID(),
    horodatage: new Date(Date.parse(p.horodatage) + 1000).toISOString(),
    utilisateur: 'intrus',
    action: 'CREATION',
    cible: 't:z',
    details,
    hash_precedent: p.hash_courant,
    hash_courant: '',
  };
  e.hash_courant = empreinteSha256(texteChaine(e));
  return e;
}
const attendreAncrage = () => new Promise((r) => setTimeout(r, 20));

async function journalAncre(n: number): Promise<{ fichier: FichierAncre; gardien: GardienJournal }> {
  const fichier = new FichierAncre();
  const gardien = new GardienJournal(fichier);
  expect((await gardien.demarrer()).etat).toBe('nouvelle');
  await table(TABLE_COMPTES).put({ id: 'p', identifiant: 'patron', role: 'proprietaire', actif: true });
  for (let i = 0; i < n; i++) await ajouterJournal('patron', 'CREATION', `t:${i}`, `version=${i}`);
  await attendreAncrage();
  expect(fichier.ancre.longueur).toBe(n);
  return { fichier, gardien };
}

describe('journal anchored outside the store', () => {
  // Each change made to the store behind the application's back, and what the check must say.
  const cas: { nom: string; faire: (f: FichierAncre) => Promise<unknown>; etat: string; message?: RegExp }[] = [
    { nom: 'store intact', faire: async () => undefined, etat: 'conforme' },
    {
      nom: 'truncated by one entry',
      faire: async () => entrees().delete((await dansLOrdre()).at(-1)!.id),
      etat: 'tronque',
      message: /^Journal tronqué ou remplacé : le 31\/12\/2026 à \d\d:15, le journal comptait 5 entrée\(s\)/,
    },
    {
      nom: 'last entry replaced by a well-chained other one',
      faire: async () => {
        const l = await dansLOrdre();
        await entrees().delete(l.at(-1)!.id);
        await entrees().put(enchainee(l.at(-2)!, 'version=9'));
      },
      etat: 'tronque',
    },
    {
      nom: 'an older copy of the store, as long again',
      faire: async () => {
        const l = await dansLOrdre();
        await entrees().bulkDelete([l.at(-1)!.id, l.at(-2)!.id]);
        const a = enchainee(l.at(-3)!, 'a');
        await entrees().bulkPut([a, enchainee(a, 'b')]);
      },
      etat: 'tronque',
    },
    {
      nom: 'store emptied',
      faire: async () => Promise.all(base().tables.map((t) => t.clear())),
      etat: 'efface',
      message: /^Les données locales de cet ordinateur ont été effacées ou remplacées : .*5 entrée\(s\)\. Restaurez une sauvegarde/,
    },
    {
      nom: 'another store under the same anchor',
      faire: async (f) => {
        f.texte = JSON.stringify({ ...f.ancre, base: '0000-autre' });
      },
      etat: 'tronque',
    },
    {
      nom: 'anchor file corrupted',
      faire: async (f) => {
        f.texte = '{"base": "ab", "longu';
      },
      etat: 'illisible',
      message: /^L'ancre du journal, gardée hors de la base, est illisible \(contenu invalide\)\. Aucune donnée n'est perdue/,
    },
  ];
  for (const c of cas) {
    it(c.nom, async () => {
      const { fichier, gardien } = await journalAncre(5);
      await c.faire(fichier);
      const ecrituresAvant = fichier.ecritures;
      const texteAvant = fichier.texte;
      // Held against the journal check's own walk of the chain, the answer is the same.
      expect((await confronterAncre(await fichier.lire(), await verifierJournalParcouru())).etat, 'from the check').toBe(c.etat);
      const constat = await gardien.confronter();
      expect(constat.etat).toBe(c.etat);
      expect(gardien.enAlerte, 'anchoring stopped on a mismatch').toBe(c.etat !== 'conforme');
      if (c.message) expect('message' in constat ? constat.message : '').toMatch(c.message);
      // A fresh start sees the same, and a mismatch stops anchoring: the evidence is kept.
      gardien.arreter();
      const redemarre = new GardienJournal(fichier);
      expect((await redemarre.demarrer()).etat).toBe(c.etat);
      if (c.etat !== 'conforme') {
        await ajouterJournal('patron', 'CREATION', 't:x', 'version=1');
        await attendreAncrage();
        expect(fichier.texte).toBe(texteAvant);
        expect(fichier.ecritures).toBe(ecrituresAvant);
        expect(redemarre.enAlerte).toBe(true);
      }
      redemarre.arreter();
    });
  }

  it('a restore after an emptied store re-anchors and journals it; the check agrees again', async () => {
    const { fichier, gardien } = await journalAncre(5);
    gardien.arreter();
    await Promise.all(base().tables.map((t) => t.clear()));
    const apres = new GardienJournal(fichier);
    expect((await apres.demarrer()).etat).toBe('efface');
    await restaurerDonnees({ reparations_atelier: [] }, 'patron');
    await apres.apresRestauration('patron');
    expect((await apres.confronter()).etat).toBe('conforme');
    expect((await dansLOrdre()).map((e) => [e.action, e.details])).toEqual([
      ['RESTAURATION_SAUVEGARDE', 'tables=1;lignes=0'],
      ['REANCRAGE_JOURNAL', 'motif=restauration;ancien=5'],
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
    expect(fichier.ancre.longueur).toBe(2);
    // Anchoring follows appends again.
    await ajouterJournal('patron', 'CREATION', 't:y', 'version=1');
    await attendreAncrage();
    expect(fichier.ancre.longueur).toBe(3);
    apres.arreter();
  });

  it("the owner's explicit reset after a corrupted anchor is journalled and anchors the store as it is", async () => {
    const { fichier, gardien } = await journalAncre(3);
    fichier.texte = 'n’importe quoi';
    expect((await gardien.confronter()).etat).toBe('illisible');
    await gardien.reancrer('patron', 'choix_proprietaire');
    expect(fichier.ancre.longueur).toBe(4);
    expect((await dansLOrdre()).at(-1)!.action).toBe('REANCRAGE_JOURNAL');
    expect((await gardien.confronter()).etat).toBe('conforme');
    gardien.arreter();
  });

  it('a missing anchor file is written again from the store and said once at the next check', async () => {
    const { fichier, gardien } = await journalAncre(4);
    gardien.arreter();
    fichier.texte = null;
    const apres = new GardienJournal(fichier);
    expect((await apres.demarrer()).etat).toBe('nouvelle');
    expect(fichier.ancre.longueur).toBe(4);
    const constat = await apres.confronter();
    expect(constat).toEqual({ etat: 'nouvelle', message: "Aucune ancre du journal n'existait hors de la base : elle vient d'être créée sur l'état actuel." });
    expect((await apres.confronter()).etat).toBe('conforme');
    apres.arreter();
  });

  it('a burst of appends ends anchored at the last one', async () => {
    const { fichier, gardien } = await journalAncre(0);
    await Promise.all(Array.from({ length: 20 }, (_, i) => ajouterJournal('patron', 'CREATION', `t:${i}`, 'version=1')));
    await attendreAncrage();
    await attendreAncrage();
    const tete = (await dansLOrdre()).at(-1)!;
    expect(fichier.ancre).toMatchObject({ longueur: 20, hash: tete.hash_courant, horodatage: tete.horodatage });
    gardien.arreter();
  });

  it('follows appends of every kind as a count of the whole journal would, across a restart', async () => {
    const { fichier, gardien } = await journalAncre(3);
    const pareilleAuCompte = async (quoi: string) => {
      await attendreAncrage();
      const tete = await lireTeteJournal();
      expect(fichier.ancre, quoi).toMatchObject({ longueur: tete.longueur, hash: tete.hash, horodatage: tete.horodatage });
    };
    await ajouterEntreesJournal(Array.from({ length: 30 }, (_, i) => ({ utilisateur: 'patron', action: 'IMPORT', cible: `t:${i}`, details: '' })));
    await pareilleAuCompte('a lot of appends in one transaction');
    // Entries of the head's own time that come after it by id: the head is no longer last of its time.
    const tete = (await dansLOrdre()).at(-1)!;
    const memeHeure = ['a', 'b', 'c'].map((d, i) => ({ ...enchainee(tete, d), id: `ffffffff-ffff-4fff-bfff-fffffffffff${i}`, horodatage: tete.horodatage }));
    await entrees().bulkPut(memeHeure);
    await ajouterJournal('patron', 'CREATION', 't:y', 'version=1');
    await pareilleAuCompte('entries sharing a time');
    gardien.arreter();
    const apres = new GardienJournal(fichier);
    expect((await apres.demarrer()).etat).toBe('conforme');
    await ajouterJournal('patron', 'CREATION', 't:z', 'version=1');
    await pareilleAuCompte('after a restart, from the anchor found at its place');
    apres.arreter();
  });

  it('an entry removed behind its back while it runs is still reported after the next save', async () => {
    const { fichier, gardien } = await journalAncre(5);
    await entrees().delete((await dansLOrdre())[1].id);
    await ajouterJournal('patron', 'CREATION', 't:x', 'version=1');
    await attendreAncrage();
    expect(fichier.ancre.longueur).toBe(6);
    expect((await gardien.confronter()).etat).toBe('tronque');
    gardien.arreter();
  });
});
