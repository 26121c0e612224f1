import { describe, expect, it, vi } from 'vitest';

import { moduleParId, type DescripteurModule, type ValeursFiche } from '../records';
import { celluleCsv, contenuCsv, exporterCsv, fichierCsv, messageExportCsv, nomFichierCsv, texteValeurCsv } from './csvExport';

const REPARATIONS = moduleParId('module1');

const PETIT: DescripteurModule = {
  ...REPARATIONS,
  champs: [
    { cle: 'nom', libelle: 'Nom du client', type: 'texte' },
    { cle: 'prix', libelle: 'Prix; TTC', type: 'montant' },
    { cle: 'notes', libelle: 'Notes', type: 'textarea' },
  ],
};

describe('cellule CSV', () => {
  it.each([
    ['simple', 'simple'],
    ['A;B', '"A;B"'],
    ['écran 6,1 pouces', 'écran 6,1 pouces'],
    ['dit "OK"', '"dit ""OK"""'],
    ['ligne 1\nligne 2', '"ligne 1\nligne 2"'],
    ['ligne 1\r\nligne 2', '"ligne 1\r\nligne 2"'],
    ['', ''],
  ])('%j → %j', (texte, attendu) => {
    expect(celluleCsv(texte), JSON.stringify(texte)).toBe(attendu);
  });
});

describe('valeur CSV', () => {
  it.each([
    [45000, '45000'],
    [12.5, '12.5'],
    [0, '0'],
    ['29/11/2026', '29/11/2026'],
    [undefined, ''],
    [null, ''],
    [true, 'true'],
  ])('%j → %j', (valeur, attendu) => {
    expect(texteValeurCsv(valeur), JSON.stringify(valeur)).toBe(attendu);
  });
});

describe('contenu CSV', () => {
  it('commence par la marque UTF-8, sépare par CR LF et ne finit pas par un saut de ligne', () => {
    const fiches: ValeursFiche[] = [
      { nom: 'Zoé', prix: 45000, notes: 'A;B', id: 'x', version_enregistrement: 3 },
      { nom: 'Paul "le grand"', notes: 'deux\nlignes' },
    ];
    expect(contenuCsv(PETIT, fiches)).toBe(
      '\uFEFFNom du client;"Prix; TTC";Notes\r\n' + 'Zoé;45000;"A;B"\r\n' + '"Paul ""le grand""";;"deux\nlignes"',
    );
  });

  it("donne l'en-tête seul pour une liste vide", () => {
    expect(contenuCsv(PETIT, [])).toBe('\uFEFFNom du client;"Prix; TTC";Notes');
  });

  it('écrit tous les champs du module dans leur ordre, calculés compris, valeurs stockées', () => {
    const fiche = { numero_fiche: 'REP-1', quantite: 2, prix_unitaire: 1000, montant_total: 2000, observations: 'A;B' };
    const [entete, ligne] = contenuCsv(REPARATIONS, [fiche]).slice(1).split('\r\n');
    expect(entete.split(';').length).toBe(REPARATIONS.champs.length);
    expect(entete.startsWith('N° fiche atelier;Date dépôt;')).toBe(true);
    expect(ligne).toBe('REP-1;;;;;;;2;1000;2000;;;;;"A;B"');
  });

  it('encode la marque en EF BB BF', () => {
    const octets = new TextEncoder().encode(contenuCsv(PETIT, []));
    expect([...octets.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });
});

describe('fichier CSV', () => {
  it.each([
    ['module1', new Date(2026, 10, 29, 10), 'module1-29-11-2026.csv'],
    ['module5', new Date(2027, 0, 5, 23, 59), 'module5-05-01-2027.csv'],
  ])('%s le %s → %s', (id, quand, attendu) => {
    expect(nomFichierCsv(moduleParId(id), quand)).toBe(attendu);
  });

  it('porte le type text/csv en UTF-8', () => {
    expect(fichierCsv(PETIT, [], new Date(2026, 0, 1)).typeMime).toBe('text/csv;charset=utf-8');
  });
});

describe('export CSV', () => {
  it.each([
    [3, { ok: true, message: 'Fichier enregistré dans : /d/x.csv' }, '3 ligne(s) CSV exportée(s). Fichier enregistré dans : /d/x.csv'],
    [3, { ok: false, message: 'Disque plein' }, 'Disque plein'],
  ])('%d lignes, sauvegarde %j → %j', (nombre, sauvegarde, attendu) => {
    expect(messageExportCsv(nombre, sauvegarde)).toBe(attendu);
  });

  it("enregistre l'UTF-8 en Base64 sans ouvrir le fichier", async () => {
    const enregistrer = vi.fn(async () => ({ ok: true, chemin: '/d/f.csv', message: 'Fichier enregistré dans : /d/f.csv' }));
    const resultat = await exporterCsv(PETIT, [{ nom: 'Zoé' }], new Date(2026, 10, 29), enregistrer);
    expect(resultat).toEqual({ ok: true, chemin: '/d/f.csv', message: '1 ligne(s) CSV exportée(s). Fichier enregistré dans : /d/f.csv' });
    const [nom, type, base64, ouvrir] = enregistrer.mock.calls[0] as unknown as [string, string, string, boolean];
    expect([nom, type, ouvrir]).toEqual(['module1-29-11-2026.csv', 'text/csv;charset=utf-8', false]);
    const octets = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    expect(new TextDecoder('utf-8', { ignoreBOM: true }).decode(octets)).toBe('\uFEFFNom du client;"Prix; TTC";Notes\r\nZoé;;');
  });

  it("n'exporte rien pour une liste vide", async () => {
    const enregistrer = vi.fn();
    expect(await exporterCsv(PETIT, [], new Date(), enregistrer)).toBeNull();
    expect(enregistrer).not.toHaveBeenCalled();
  });
});
