// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { enregistrerFichier, enregistrerFichierEnMorceaux, nomDossierApplication } from './fichiers';
import { installerAndroid, installerHote, retirerPonts } from './ponts-essai';

afterEach(() => {
  retirerPonts();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("nom du dossier de l'application", () => {
  it.each([
    ['TALVEN Atelier Mobile Pro', 'TALVEN Atelier Mobile Pro'],
    ['Atelier Élégance', 'Atelier Elegance'],
    ['  Ça & Là / Répar’ 2 ', 'Ca  La  Repar 2'],
    ['œ/€', 'TALVEN'],
    ['', 'TALVEN'],
  ])('%j → %j', (nom, attendu) => {
    expect(nomDossierApplication(nom)).toBe(attendu);
  });
});

describe('enregistrer un fichier', () => {
  it("passe par l'hôte avec le dossier de l'application et rend son chemin", async () => {
    const appels = installerHote(() => '/home/u/Documents/TALVEN Atelier Mobile Pro/a.pdf');
    installerAndroid({ saveFile: () => ({ path: 'android' }) });
    const r = await enregistrerFichier('a.pdf', 'application/pdf', 'QUJD', true);
    expect(r).toEqual({
      ok: true,
      chemin: '/home/u/Documents/TALVEN Atelier Mobile Pro/a.pdf',
      message: 'Fichier enregistré dans : /home/u/Documents/TALVEN Atelier Mobile Pro/a.pdf',
    });
    expect(appels).toEqual([
      {
        commande: 'enregistrer_fichier_local',
        args: { dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 'a.pdf', contenuBase64: 'QUJD', ouvrirApres: true },
      },
    ]);
  });

  it("rend l'erreur de l'hôte sans essayer ailleurs", async () => {
    installerHote(() => {
      throw 'Caractère base64 invalide';
    });
    const android = installerAndroid({ saveFile: () => ({ path: 'x' }) });
    expect(await enregistrerFichier('a.pdf', 'application/pdf', 'Q\nQ')).toEqual({
      ok: false,
      chemin: '',
      message: "Échec d'enregistrement Windows : Caractère base64 invalide",
    });
    expect(android).toEqual([]);
  });

  it('passe par Android saveFile en l’absence d’hôte', async () => {
    const appels = installerAndroid({ saveFile: () => ({ path: '/storage/Documents/a.csv' }) });
    const r = await enregistrerFichier('a.csv', 'text/csv', 'QUJD');
    expect(r).toEqual({ ok: true, chemin: '/storage/Documents/a.csv', message: 'Fichier enregistré dans : /storage/Documents/a.csv' });
    expect(appels[0]).toEqual({
      commande: 'saveFile',
      args: { filename: 'a.csv', mimeType: 'text/csv', base64: 'QUJD', folder: 'TALVEN Atelier Mobile Pro', openAfter: false },
    });
  });

  it.each([
    ['rejet', { saveFile: () => Promise.reject(new Error('disque plein')) }, "Échec d'enregistrement Android : disque plein"],
    ['opération absente', {}, "Échec d'enregistrement Android : opération Android saveFile indisponible"],
  ])('échec Android (%s)', async (_cas, operations, message) => {
    installerAndroid(operations);
    expect(await enregistrerFichier('a.csv', 'text/csv', 'QUJD')).toEqual({ ok: false, chemin: '', message });
  });

  describe('dans un navigateur', () => {
    let adresses: string[];
    let liberees: string[];
    let objets: Blob[];
    beforeEach(() => {
      adresses = [];
      liberees = [];
      objets = [];
      URL.createObjectURL = (objet: Blob | MediaSource) => {
        objets.push(objet as Blob);
        const adresse = `blob:essai/${adresses.length}`;
        adresses.push(adresse);
        return adresse;
      };
      URL.revokeObjectURL = (adresse: string) => {
        liberees.push(adresse);
      };
    });

    it("télécharge par une adresse d'objet libérée 1500 ms plus tard", async () => {
      vi.useFakeTimers();
      const clics: { href: string; download: string; attache: boolean }[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        clics.push({ href: this.href, download: this.download, attache: document.body.contains(this) });
      });
      // Android shell that is not native: the browser path.
      installerAndroid({ saveFile: () => ({ path: 'x' }) }, false);

      const r = await enregistrerFichier('journal.csv', 'text/csv;charset=utf-8', 'QUJD');
      expect(r).toEqual({ ok: true, chemin: 'journal.csv', message: 'Fichier « journal.csv » téléchargé.' });
      expect(clics).toEqual([{ href: 'blob:essai/0', download: 'journal.csv', attache: true }]);
      expect(document.querySelectorAll('a').length).toBe(0);
      expect(objets[0].type).toBe('text/csv;charset=utf-8');
      expect(objets[0].size).toBe(3);

      vi.advanceTimersByTime(1499);
      expect(liberees).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(liberees).toEqual(['blob:essai/0']);
    });

    it('signale un contenu illisible', async () => {
      const r = await enregistrerFichier('a.pdf', 'application/pdf', '@@@');
      expect(r.ok).toBe(false);
      expect(r.message).toMatch(/^Échec du téléchargement : ./);
      expect(adresses).toEqual([]);
    });
  });

  it('détecte le pont à chaque appel', async () => {
    installerHote(() => '/chemin/a.pdf');
    expect((await enregistrerFichier('a.pdf', 'application/pdf', 'QUJD')).chemin).toBe('/chemin/a.pdf');
    retirerPonts();
    installerAndroid({ saveFile: () => ({ path: '/android/a.pdf' }) });
    expect((await enregistrerFichier('a.pdf', 'application/pdf', 'QUJD')).chemin).toBe('/android/a.pdf');
  });
});

async function* morceaux(textes: readonly string[], leverApres?: number) {
  for (const [i, t] of textes.entries()) {
    if (i === leverApres) throw new Error('chiffrement interrompu');
    yield new TextEncoder().encode(t);
  }
}

describe('enregistrer un fichier en morceaux', () => {
  it.each([
    {
      cas: 'morceaux dans l’ordre',
      repondre: (c: string) => (c === 'commencer_fichier_local' ? 'id-1' : c === 'terminer_fichier_local' ? '/D/s.json' : undefined),
      textes: ['ABC', '', 'DEF'],
      leverApres: undefined,
      attendu: { ok: true, chemin: '/D/s.json', message: 'Fichier enregistré dans : /D/s.json' },
      commandes: ['commencer_fichier_local', 'ajouter_fichier_local QUJD', 'ajouter_fichier_local ', 'ajouter_fichier_local REVG', 'terminer_fichier_local'],
    },
    {
      cas: 'morceau refusé : l’hôte a déjà retiré son fichier',
      repondre: (c: string) => {
        if (c === 'ajouter_fichier_local') throw 'Écriture fichier impossible : No space left on device';
        return 'id-1';
      },
      textes: ['ABC', 'DEF'],
      leverApres: undefined,
      attendu: { ok: false, chemin: '', message: "Échec d'enregistrement Windows : Écriture fichier impossible : No space left on device" },
      commandes: ['commencer_fichier_local', 'ajouter_fichier_local QUJD'],
    },
    {
      cas: 'ouverture refusée',
      repondre: () => {
        throw 'Création dossier impossible : Permission denied';
      },
      textes: ['ABC'],
      leverApres: undefined,
      attendu: { ok: false, chemin: '', message: "Échec d'enregistrement Windows : Création dossier impossible : Permission denied" },
      commandes: ['commencer_fichier_local'],
    },
  ])('$cas', async ({ repondre, textes, leverApres, attendu, commandes }) => {
    const appels = installerHote(repondre);
    expect(await enregistrerFichierEnMorceaux('s.json', 'application/json', morceaux(textes, leverApres))).toEqual(attendu);
    expect(appels.map((a) => [a.commande, a.args?.contenuBase64].filter((x) => x !== undefined).join(' '))).toEqual(commandes);
    expect(appels[0].args).toEqual({ dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 's.json' });
  });

  it('abandonne le fichier de l’hôte quand la production échoue, et rend l’erreur', async () => {
    const appels = installerHote((c) => (c === 'commencer_fichier_local' ? 'id-9' : undefined));
    await expect(enregistrerFichierEnMorceaux('s.json', 'application/json', morceaux(['ABC', 'DEF'], 1))).rejects.toThrow('chiffrement interrompu');
    expect(appels.map((a) => a.commande)).toEqual(['commencer_fichier_local', 'ajouter_fichier_local', 'abandonner_fichier_local']);
    expect(appels[2].args).toEqual({ id: 'id-9' });
  });

  it('dans un navigateur, télécharge un Blob fait des morceaux', async () => {
    const objets: Blob[] = [];
    URL.createObjectURL = (objet: Blob | MediaSource) => {
      objets.push(objet as Blob);
      return 'blob:essai/0';
    };
    URL.revokeObjectURL = () => undefined;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    const r = await enregistrerFichierEnMorceaux('s.json', 'application/json', morceaux(['ABC', 'DÉF']));
    expect(r).toEqual({ ok: true, chemin: 's.json', message: 'Fichier « s.json » téléchargé.' });
    expect(objets[0].type).toBe('application/json');
    const lecteur = new FileReader();
    const texte = new Promise((ok) => (lecteur.onload = () => ok(lecteur.result)));
    lecteur.readAsText(objets[0]);
    expect(await texte).toBe('ABCDÉF');
  });
});
