import 'fake-indexeddb/auto';
import { afterEach, describe, expect, it } from 'vitest';
import { base64EnOctets } from '../host';
import { installerHote, retirerPonts } from '../host/ponts-essai';
import { PROFIL_PAR_DEFAUT, dechiffrerTexteSauvegarde, enregistrerFiche, fusionnerProfil } from '../records';
import { base } from '../records/stockage/base';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import {
  activerSauvegardeAuto,
  executerSauvegardeAuto,
  ligneDerniereSauvegarde,
  lireEtatSauvegarde,
  sauvegardeAutoDue,
  type EtatSauvegarde,
  type ReglageSauvegardeAuto,
} from './auto';

baseIsoleeParTest();
afterEach(() => retirerPonts());

const PROFIL = fusionnerProfil(PROFIL_PAR_DEFAUT);
const JOUR = 24 * 3600 * 1000;

/** A host that writes into memory; `pendantPiece` runs while a piece is being written. */
function hoteEnMemoire(pendantPiece: () => Promise<void> = async () => undefined, echec?: string) {
  const fichiers = new Map<string, Uint8Array[]>();
  const termines = new Map<string, Uint8Array>();
  const appels = installerHote(async (commande, args) => {
    if (commande === 'commencer_sauvegarde_auto') {
      fichiers.set('id1', []);
      return 'id1';
    }
    if (commande === 'ajouter_fichier_local') {
      if (echec) throw 'Écriture fichier impossible : ' + echec;
      await pendantPiece();
      fichiers.get(String(args?.id))!.push(base64EnOctets(String(args?.contenuBase64)));
      return undefined;
    }
    if (commande === 'terminer_fichier_local') {
      const parties = fichiers.get(String(args?.id))!;
      termines.set('id1', new Uint8Array(parties.flatMap((p) => [...p])));
      return '/dossier/fichier';
    }
    if (commande === 'tourner_sauvegardes_auto') return '{"supprimes":0}';
    return undefined;
  });
  return { appels, termines };
}

describe('automatic backups', () => {
  it('refuses a short phrase, two different phrases and a bad count before deriving anything', async () => {
    const cas: [string, string, string, RegExp][] = [
      ['court', 'court', '10', /au moins 6 caractères/],
      ['phrase longue', 'phrase longu', '10', /ne sont pas identiques/],
      ['phrase longue', 'phrase longue', '0', /entier de 1 à 99/],
      ['phrase longue', 'phrase longue', 'dix', /entier de 1 à 99/],
    ];
    for (const [a, b, n, motif] of cas) {
      const r = await activerSauvegardeAuto(a, b, n);
      expect(r.ok, `${a} / ${b} / ${n}`).toBe(false);
      expect(r.message).toMatch(motif);
    }
  });

  it('writes a file the pass-phrase decrypts, and the phrase itself is stored nowhere', async () => {
    await enregistrerFiche('reparations_atelier', { nom_client: 'Awa' }, 'u');
    expect((await activerSauvegardeAuto('phrase du soir', 'phrase du soir', '3')).ok).toBe(true);
    const { appels, termines } = hoteEnMemoire();
    const r = await executerSauvegardeAuto(PROFIL, () => 1798761600123);
    expect(r).toEqual({ ok: true, message: 'Sauvegarde automatique écrite.' });
    expect(appels[0]).toEqual({ commande: 'commencer_sauvegarde_auto', args: { nomFichier: 'atl-sauvegarde-auto-1798761600123.talven.json' } });
    expect(appels.at(-1)).toEqual({ commande: 'tourner_sauvegardes_auto', args: { garder: '3' } });
    const payload = (await dechiffrerTexteSauvegarde(termines.get('id1')!, 'phrase du soir')) as Record<string, unknown[]>;
    expect(payload.reparations_atelier.map((f) => (f as { nom_client: string }).nom_client)).toEqual(['Awa']);
    expect(await lireEtatSauvegarde()).toEqual({ derniere_ms: 1798761600123, derniere_auto_ms: 1798761600123 });
    const magasin = await Promise.all(base().tables.map((t) => t.toArray()));
    expect(JSON.stringify(magasin)).not.toContain('phrase du soir');
  });

  it('a pass-phrase changed while a backup runs abandons that file with a French reason; the next one uses the new phrase', async () => {
    expect((await activerSauvegardeAuto('ancienne phrase', 'ancienne phrase', '3')).ok).toBe(true);
    let change = false;
    const { appels, termines } = hoteEnMemoire(async () => {
      if (change) return;
      change = true;
      expect((await activerSauvegardeAuto('nouvelle phrase', 'nouvelle phrase', '3')).ok).toBe(true);
    });
    const r = await executerSauvegardeAuto(PROFIL, () => 1000);
    expect(r.ok).toBe(false);
    expect(r.message).toBe(
      "Échec de la sauvegarde automatique : la phrase secrète a changé pendant l'écriture ; cette sauvegarde est abandonnée et la suivante utilisera la nouvelle phrase",
    );
    expect(appels.map((a) => a.commande)).toContain('abandonner_fichier_local');
    expect(appels.map((a) => a.commande)).not.toContain('terminer_fichier_local');
    expect(termines.size).toBe(0);
    const suivante = await executerSauvegardeAuto(PROFIL, () => 2000);
    expect(suivante.ok).toBe(true);
    await expect(dechiffrerTexteSauvegarde(termines.get('id1')!, 'ancienne phrase')).rejects.toThrow();
    expect(await dechiffrerTexteSauvegarde(termines.get('id1')!, 'nouvelle phrase')).toMatchObject({ application: 'com.talven.atelier_mobile' });
  });

  it('a full disk is recorded as the reason, in French, and the last good backup stays the last one', async () => {
    expect((await activerSauvegardeAuto('phrase du soir', 'phrase du soir', '3')).ok).toBe(true);
    hoteEnMemoire(async () => undefined);
    await executerSauvegardeAuto(PROFIL, () => 5000);
    hoteEnMemoire(async () => undefined, 'No space left on device');
    const r = await executerSauvegardeAuto(PROFIL, () => 9000);
    expect(r.message).toBe('Échec de la sauvegarde automatique : disque plein — Écriture fichier impossible : No space left on device');
    expect(await lireEtatSauvegarde()).toMatchObject({ derniere_ms: 5000, derniere_auto_ms: 5000, echec: r.message, echec_le_ms: 9000 });
  });

  it('is due once a day, again within the hour after a failure, and the dashboard warns after 7 days', () => {
    const actif = { actif: true } as ReglageSauvegardeAuto;
    const cas: [ReglageSauvegardeAuto | undefined, EtatSauvegarde, number, boolean][] = [
      [undefined, {}, 0, false],
      [actif, {}, 0, true],
      [actif, { derniere_auto_ms: 0 }, JOUR - 1, false],
      [actif, { derniere_auto_ms: 0 }, JOUR, true],
      [actif, { derniere_auto_ms: 0, echec_le_ms: 1000 }, 1000 + 3600_000 - 1, false],
      [actif, { derniere_auto_ms: 0, echec_le_ms: 1000 }, 1000 + 3600_000, true],
    ];
    for (const [r, e, t, du] of cas) expect(sauvegardeAutoDue(r, e, t), JSON.stringify([e, t])).toBe(du);
    expect(ligneDerniereSauvegarde({}, 0)).toEqual({ texte: 'Dernière sauvegarde : aucune', alerte: true });
    expect(ligneDerniereSauvegarde({ derniere_ms: 0 }, 6 * JOUR + 5)).toEqual({ texte: 'Dernière sauvegarde : il y a 6 jour(s)', alerte: false });
    expect(ligneDerniereSauvegarde({ derniere_ms: 0 }, 7 * JOUR)).toEqual({ texte: 'Dernière sauvegarde : il y a 7 jour(s)', alerte: true });
  });
});
