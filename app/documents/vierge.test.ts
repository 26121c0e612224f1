import { describe, expect, it } from 'vitest';
import { MODULES, fusionnerProfil, moduleParId } from '../records';
import { construireFicheVierge } from './vierge';
import { FORMATS_A4 } from './formats';

const REPARATIONS = moduleParId('module1');
const PROFIL = fusionnerProfil({});
const MAINTENANT = new Date(2026, 0, 5, 8, 0);

describe('blank entry sheet', () => {
  it('portrait: five fields that are not computed, 12 numbered rows', () => {
    const doc = construireFicheVierge(REPARATIONS, PROFIL, 'portrait', { vierge: 'landscape' }, MAINTENANT);
    expect(doc.entetes).toEqual(['Repère', 'N° fiche atelier', 'Date dépôt', 'Date retrait prévue', 'Nom du client', 'Marque & modèle', 'Reporté', 'Réf. app']);
    expect(doc.lignes).toHaveLength(12);
    expect(doc.lignes[0]).toEqual(['1', '', '', '', '', '', '[ ]', '']);
    expect(doc.lignes[11][0]).toBe('12');
    expect(doc).toMatchObject({
      titre: `Fiche de saisie vierge — ${REPARATIONS.nom}`,
      dateDocument: '05/01/2026',
      signable: false,
      densiteTableau: 'normal',
      orientation: 'portrait',
    });
    expect(doc.reference).toBeUndefined();
    expect(doc.ligneTotaux).toBeUndefined();
    expect(doc.alignements.every((h) => h === 'left')).toBe(true);
    expect(doc.largeursColonnes).toEqual(Array(8).fill(100 / 8));
  });

  it('landscape: eight fields, computed ones skipped, 10 rows', () => {
    const doc = construireFicheVierge(REPARATIONS, PROFIL, 'landscape', { vierge: 'portrait' }, MAINTENANT);
    expect(doc.entetes.slice(1, -2)).toEqual(['N° fiche atelier', 'Date dépôt', 'Date retrait prévue', 'Nom du client', 'Marque & modèle', "Type d'intervention", 'IMEI / N° série', 'Qté interventions']);
    expect(doc.lignes).toHaveLength(10);
    expect(doc.lignes[9]).toEqual(['10', ...Array(8).fill(''), '[ ]', '']);
    expect(doc.alignementsCellules).toHaveLength(10);
  });

  it.each([
    { donnee: null, preference: 'portrait' as const, attendu: 'portrait' },
    { donnee: undefined, preference: 'landscape' as const, attendu: 'landscape' },
    { donnee: 'portrait' as const, preference: 'landscape' as const, attendu: 'portrait' },
  ])('orientation given $donnee with preference $preference → $attendu', ({ donnee, preference, attendu }) => {
    expect(construireFicheVierge(REPARATIONS, PROFIL, donnee, { vierge: preference }).orientation).toBe(attendu);
  });

  it.each(MODULES.map((module) => ({ module })))('$module.id never lists a computed field', ({ module }) => {
    for (const orientation of ['portrait', 'landscape'] as const) {
      const doc = construireFicheVierge(module, PROFIL, orientation, { vierge: 'landscape' });
      const calcules = module.champs.filter((c) => c.type === 'calcule').map((c) => c.libelle);
      expect(doc.entetes.filter((e) => calcules.includes(e))).toEqual([]);
      expect(doc.entetes.length).toBeLessThanOrEqual(FORMATS_A4[orientation].maxChampsVierge + 3);
    }
  });
});
