// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { serveurFactice } from '../../lan/client/test-outils';
import { CLE_LOCALE_WIFI_OFFLINE_QUEUE, CLE_SESSION_WIFI_TOKEN, fermerBase, ouvrirBase } from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { AppCollaborateur } from './AppCollaborateur';

let n = 0;
const dom = montageParTest(
  () => ouvrirBase('test-app-collaborateur-' + n++),
  () => {
    fermerBase();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    sessionStorage.clear();
    localStorage.clear();
  },
);
const $ = (testId: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${testId}"]`);

const T = 'reparations_atelier';
const fiche = (id: string, extra: Record<string, unknown> = {}) => ({ id, version_enregistrement: 1, op_uuid: 'op-' + id, nom_client: id, ...extra });
const SNAPSHOT = {
  ok: true,
  revision: 5,
  compte: { id: 'c1', identifiant: 'kofi', nom_complet: 'Kofi Mensah', role: 'operateur', actif: true },
  structure: { nomOrganisme: 'Atelier Bacongo' },
  tables: { [T]: [fiche('a'), fiche('b'), fiche('f', { est_formation: true })], clients_fournisseurs_atl: [fiche('c')] },
  tombstones: [],
};

function serveur(snapshot: () => unknown = () => ({ corps: SNAPSHOT })) {
  return serveurFactice({
    'GET /api/wifi/snapshot': snapshot as never,
    'POST /api/wifi/logout': () => ({ corps: { ok: true } }),
  });
}

async function monter() {
  await act(async () =>
    dom.racine.render(<AppCollaborateur detection={{ estSecondaire: true, inviteParam: '', structure_nom: 'Atelier Bacongo' }} />),
  );
}

describe('collaborator mode of the shell', () => {
  it('resumes the tab session: banner, counts from the snapshot with the queue, no owner screen; "Déconnexion" leads back to the join screen', async () => {
    const s = serveur();
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    localStorage.setItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify([{ op_uuid: 'q1', type: 'upsert', table: T, record: fiche('n') }]));
    await monter();
    await vi.waitFor(() => expect($('banniere-wifi-secondaire')).not.toBeNull());
    expect($('statut-wifi-secondaire')?.textContent).toBe('Connecté au Wi-Fi équipe');
    expect($('banniere-wifi-secondaire')?.textContent).toContain('Kofi Mensah (Opérateur)');
    expect($('compteur-brouillons-wifi')?.textContent).toBe(' · 1 opération(s) en attente');
    // Two repairs, the queued one and a contact; the training record is not counted.
    await vi.waitFor(() => expect($('kpi-total-fiches')?.textContent).toBe('4'));
    expect($('accueil')?.textContent).toContain('Tableau de bord — Atelier Bacongo');
    expect($('accueil')?.textContent).toContain('Wi-Fi synchronisé');
    expect($('charger-exemples-accueil')).toBeNull();
    for (const absent of ['nav-equipe', 'nav-journal', 'bouton-parametres']) expect($(absent)).toBeNull();
    expect($('bouton-verrouiller')?.getAttribute('aria-label')).toBe('Déconnecter la session Wi-Fi');
    expect($('bouton-verrouiller')?.getAttribute('title')).toBe('Déconnexion (kofi)');

    await act(async () => $('btn-deconnexion-wifi')!.click());
    expect($('ecran-rejoindre-equipe')).not.toBeNull();
    expect($('erreur-rejoindre')?.textContent).toBe("Vous avez été déconnecté de l'équipe.");
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
    await vi.waitFor(() => expect(s.vers('/api/wifi/logout')).toHaveLength(1));
    expect(JSON.parse(localStorage.getItem(CLE_LOCALE_WIFI_OFFLINE_QUEUE) ?? '[]')).toHaveLength(1);
  });

  it('a stored token the server refuses shows the join screen with its message', async () => {
    serveur(() => ({ statut: 401, corps: { ok: false, erreur: 'Session expirée après 24 heures.' } }));
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-ancien');
    await monter();
    await vi.waitFor(() => expect($('ecran-rejoindre-equipe')).not.toBeNull());
    expect($('erreur-rejoindre')?.textContent).toBe('Session expirée après 24 heures.');
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
  });

  it('the banner turns offline when a read fails, and back when the server answers', async () => {
    let joignable = true;
    serveur(() => (joignable ? { corps: SNAPSHOT } : 'reseau'));
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    await monter();
    await vi.waitFor(() => expect($('statut-wifi-secondaire')).not.toBeNull());
    joignable = false;
    await act(async () => vi.advanceTimersByTime(4000));
    await vi.waitFor(() => expect($('statut-wifi-secondaire')?.textContent).toBe('Hors ligne (brouillons locaux actifs)'));
    expect($('accueil')?.textContent).toContain('Hors ligne');
    expect($('kpi-total-fiches')?.textContent).toBe('3'); // the data stays as last received
    joignable = true;
    await act(async () => $('btn-sync-wifi-maintenant')!.click());
    await vi.waitFor(() => expect($('statut-wifi-secondaire')?.textContent).toBe('Connecté au Wi-Fi équipe'));
  });

  it.each([
    ['five minutes without a key or pointer press', "Session Wi-Fi expirée après 5 minutes d'inactivité."],
    ['five minutes in the background', "Session Wi-Fi fermée après 5 minutes d'inactivité."],
  ])('%s end the LAN session with its message', async (cas, message) => {
    const s = serveur();
    sessionStorage.setItem(CLE_SESSION_WIFI_TOKEN, 'jeton-kofi');
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    await monter();
    await vi.waitFor(() => expect($('banniere-wifi-secondaire')).not.toBeNull());
    if (cas.includes('background')) {
      const etat = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
      document.dispatchEvent(new Event('visibilitychange'));
      vi.setSystemTime(Date.now() + 300_000);
      etat.mockReturnValue('visible');
      await act(async () => document.dispatchEvent(new Event('visibilitychange')));
    } else {
      await act(async () => vi.advanceTimersByTime(285_000));
      expect($('banniere-wifi-secondaire')).not.toBeNull(); // 4 min 45 s: still open
      await act(async () => vi.advanceTimersByTime(30_000));
    }
    await vi.waitFor(() => expect($('ecran-rejoindre-equipe')).not.toBeNull());
    expect($('erreur-rejoindre')?.textContent).toBe(message);
    await vi.waitFor(() => expect(s.vers('/api/wifi/logout')).toHaveLength(1));
  });
});
