import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

import { texteConteneur, type ConteneurSauvegarde } from './chiffrement';
import { MODULES } from './catalogue';
import { morceauxFichierSauvegarde, octetsConteneurEnMorceaux, type ProgressionSauvegarde } from './sauvegardeFlux';
import { enregistrerFiche, listerFiches } from './stockage/fiches';
import { baseIsoleeParTest } from './stockage/test-outils';
import { dechiffrerAvecPython } from './test-outils';

baseIsoleeParTest();

const decodeur = new TextDecoder();
const texteDe = (morceaux: Iterable<Uint8Array>) => [...morceaux].map((m) => decodeur.decode(m)).join('');

describe('texte du conteneur en morceaux', () => {
  const entete = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000, sel: [0, 255, 16], iv: [7] };
  it.each([
    [0, 8],
    [1, 8],
    [2, 8],
    [17, 8],
    [17, 9],
    [1000, 64],
    [1000, 4 * 1024 * 1024],
  ])('%i octets, morceaux de %i', (longueur, taille) => {
    const donnees = Uint8Array.from({ length: longueur }, (_, i) => (i * 37) % 256);
    const morceaux = [...octetsConteneurEnMorceaux(entete, donnees, taille)];
    const conteneur: ConteneurSauvegarde = { ...entete, donnees: Array.from(donnees) };
    expect(texteDe(morceaux)).toBe(texteConteneur(conteneur));
    // Only the opening piece (header and first byte) and the closing one may pass the size.
    expect(morceaux.slice(1, -1).every((m) => m.length <= Math.max(taille, ',\n    255'.length))).toBe(true);
  });
});

describe('fichier de sauvegarde produit en morceaux', () => {
  it('se déchiffre hors de ce code en exactement le contenu du stockage, au format indenté de deux espaces', async () => {
    const [reparations, appareils] = MODULES.map((m) => m.table);
    for (let i = 0; i < 5; i++) await enregistrerFiche(reparations, { nom_client: `Client ${i} — é"\\`, quantite: i }, 'u');
    await enregistrerFiche(appareils, { modele: 'Itel A70' }, 'u', true);
    const structure = { nomOrganisme: 'Atelier Élégance', devise: 'FCFA' };
    const progression: ProgressionSauvegarde[] = [];
    const phrase = 'phrase secrète';

    const morceaux: Uint8Array[] = [];
    for await (const m of morceauxFichierSauvegarde(structure, phrase, (p) => progression.push({ ...p }), 64)) morceaux.push(m);
    const dossier = mkdtempSync(join(tmpdir(), 'talven-sauvegarde-'));
    try {
      const chemin = join(dossier, 'atl-sauvegarde.talven.json');
      writeFileSync(chemin, Buffer.concat(morceaux));
      const texte = texteDe(morceaux);
      expect(texte).toBe(JSON.stringify(JSON.parse(texte), null, 2));

      const clair = dechiffrerAvecPython(chemin, phrase);
      const payload = JSON.parse(clair);
      const attendu: Record<string, unknown> = { application: 'com.talven.atelier_mobile', exporte_le: payload.exporte_le, structure };
      for (const m of MODULES) attendu[m.table] = await listerFiches(m.table);
      // The very bytes the whole-payload export wrote: compact JSON in this member order.
      expect(clair).toBe(JSON.stringify(attendu));
      expect(payload.exporte_le).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
    expect(progression.filter((p) => p.etape === 'lecture').at(-1)).toEqual({ etape: 'lecture', faites: 6, total: 6 });
    const ecriture = progression.filter((p) => p.etape === 'ecriture');
    expect(ecriture.length).toBeGreaterThan(1);
    expect(ecriture.at(-1)!.faites).toBe(ecriture.at(-1)!.total);
  });

  it('refuse une phrase trop courte avant de lire quoi que ce soit', async () => {
    await expect(morceauxFichierSauvegarde({}, 'court').next()).rejects.toThrow('La phrase de sauvegarde doit contenir au moins 6 caractères.');
  });
});
