// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { fermerBase, ouvrirBase } from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { ajouterConflits, conflitsEnAttente, viderConflits, type Conflit } from '../conflits';
import { CartePartage } from './CartePartage';
import { DialogueConflits } from './DialogueConflits';

let n = 0;
const dom = montageParTest(
  () => ouvrirBase('test-ecrans-lan-' + n++),
  () => {
    viderConflits();
    fermerBase();
  },
);
const $ = (sel: string) => dom.conteneur.querySelector<HTMLElement>(sel);
const T = 'reparations_atelier';
const conflit = (id: string): Conflit => ({
  table: T,
  id,
  local: { id, nom_client: 'Awa', version_enregistrement: 2, modele_appareil: 'A54' },
  distant: { id, nom_client: 'Awa B.', modele_appareil: 'A54', numero_imei: '3569' },
  source: 'wifi',
});

describe('conflict dialog', () => {
  it('shows the first of the waiting conflicts, its rows and its highlighted differences; Reporter drops them all', async () => {
    await act(async () => dom.racine.render(<DialogueConflits utilisateur="patron" onResolu={() => undefined} />));
    expect($('[data-testid="modal-conflits-sync"]')).toBeNull();
    act(() => ajouterConflits([conflit('aaaaaaaaaaaaaaaa'), conflit('b'), conflit('c')]));
    const modal = $('[data-testid="modal-conflits-sync"]')!;
    expect(modal.getAttribute('aria-label')).toBe('Résolution de conflit de synchronisation');
    expect(modal.querySelector('h2')?.textContent).toBe('Conflit de synchronisation (3 restants)');
    expect(modal.textContent).toContain('Module : Fiches de réparation smartphones et tablettes (écran, batterie, charge) · Fiche aaaaaaaaaaaa · Conflit Wi-Fi (HTTP 409)');
    const entetes = [...modal.querySelectorAll('th')].map((t) => t.textContent);
    expect(entetes).toEqual(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v1)']);
    const lignes = [...modal.querySelectorAll('tbody tr')].map((tr) => [tr.getAttribute('data-cle'), tr.classList.contains('talven-conflit-different')]);
    expect(lignes).toEqual([
      ['nom_client', true],
      ['modele_appareil', false],
      ['numero_imei', true],
    ]);
    act(() => [...modal.querySelectorAll('button')].find((b) => b.textContent?.includes('Reporter'))!.click());
    expect(conflitsEnAttente()).toEqual([]);
    expect($('[data-testid="modal-conflits-sync"]')).toBeNull();
  });

  it.each([
    ['a tap beside the dialog', () => $('.talven-voile')!.dispatchEvent(new MouseEvent('click', { bubbles: true }))],
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
  ])('%s keeps the waiting conflicts', async (_nom, geste) => {
    await act(async () => dom.racine.render(<DialogueConflits utilisateur="patron" onResolu={() => undefined} />));
    act(() => ajouterConflits([conflit('a'), conflit('b')]));
    act(() => geste());
    expect(conflitsEnAttente()).toHaveLength(2);
    expect($('[data-testid="modal-conflits-sync"]')).not.toBeNull();
  });

  it('settling one shows the next with the count down to (1 restant)', async () => {
    const onResolu = vi.fn();
    const client = { modeCollaborateur: true, jeton: 't', envoyerMutation: vi.fn(async () => ({})), retirerDeLaFile: vi.fn(), rafraichirSnapshot: vi.fn(async () => ({})) };
    await act(async () => dom.racine.render(<DialogueConflits utilisateur="ali" client={client} onResolu={onResolu} />));
    act(() => ajouterConflits([conflit('a'), conflit('b')]));
    await act(async () => $('[data-testid="conflit-garder-local"]')!.click());
    await vi.waitFor(() => expect($('h2')?.textContent).toBe('Conflit de synchronisation (1 restant)'));
    expect(onResolu).toHaveBeenCalledWith({ ok: true });
    expect(client.envoyerMutation).toHaveBeenCalledTimes(1);
  });
});

describe('sharing card', () => {
  const session = { token: 'tok-1', identifiant: 'ali', nom_complet: 'Ali Ba', role: 'operateur', device_label: 'Android Chrome', derniere_activite_ms: new Date(2026, 11, 14, 9, 5, 7).getTime() };
  const partage = (actif: boolean, sessions: Record<string, unknown>[] = [], preparation: number | null = null) => ({
    statut: { actif, ip: '192.168.1.20', port: 47824, url_base: actif ? 'http://192.168.1.20:47824' : '', sessions, revision: 3 },
    preparation,
    basculer: vi.fn(async () => ({ ok: true, message: 'basculé' })),
    revoquer: vi.fn(async () => ({ ok: true, message: 'révoqué' })),
  });

  it.each([
    [false, 'Serveur Wi-Fi arrêté', 'Activer le partage Wi-Fi local', 'talven-btn-primaire'],
    [true, 'Actif · http://192.168.1.20:47824', 'Arrêter le partage Wi-Fi', 'talven-btn-danger'],
  ])('on=%s: badge "%s", button "%s"', async (actif, badge, bouton, style) => {
    await act(async () => dom.racine.render(<CartePartage partage={partage(actif)} ligneMessage={null} onMessage={() => undefined} />));
    expect($('[data-testid="badge-serveur-wifi"]')?.textContent).toBe(badge);
    expect($('[data-testid="btn-toggle-wifi"]')?.textContent).toBe(bouton);
    expect($('[data-testid="btn-toggle-wifi"]')?.classList.contains(style)).toBe(true);
    expect(dom.conteneur.textContent?.includes('Aucun collaborateur connecté pour le moment.')).toBe(actif);
  });

  it('shows how far the first snapshot is read while sharing starts', async () => {
    await act(async () => dom.racine.render(<CartePartage partage={partage(false, [], 12000)} ligneMessage={null} onMessage={() => undefined} />));
    expect($('[data-testid="preparation-partage"]')?.textContent).toBe('Préparation du partage : 12\u202f000 fiches lues…');
    await act(async () => dom.racine.render(<CartePartage partage={partage(false)} ligneMessage={null} onMessage={() => undefined} />));
    expect($('[data-testid="preparation-partage"]')).toBeNull();
  });

  it('lists each session and revokes with the device label', async () => {
    const p = partage(true, [session]);
    const onMessage = vi.fn();
    await act(async () => dom.racine.render(<CartePartage partage={p} ligneMessage={null} onMessage={onMessage} />));
    expect(dom.conteneur.textContent).toContain('Appareils secondaires connectés (1)');
    const cellules = [...dom.conteneur.querySelectorAll('tbody td')].map((td) => td.textContent);
    expect(cellules).toEqual(['Ali Ba (ali)', 'Opérateur', 'Android Chrome', '09:05:07', 'Révoquer cet appareil']);
    await act(async () => [...dom.conteneur.querySelectorAll('tbody button')][0].dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(p.revoquer).toHaveBeenCalledWith('tok-1', 'ali (Android Chrome)');
    expect(onMessage).toHaveBeenCalledWith('révoqué');
  });
});
