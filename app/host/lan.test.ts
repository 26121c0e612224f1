import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  arreterServeurWifi,
  demarrerServeurWifi,
  etatServeurWifi,
  majSnapshotWifi,
  revoquerSessionWifi,
  statutWifiParDefaut,
  tirerMutationsWifi,
} from './lan';
import { installerAndroid, installerHote, retirerPonts } from './ponts-essai';

afterEach(() => {
  retirerPonts();
  vi.unstubAllGlobals();
});

const ACTIF = { actif: true, ip: '192.168.1.20', port: 47821, url_base: 'http://192.168.1.20:47821', sessions: [{ token: 't' }], revision: 3 };

describe('serveur Wi-Fi local sans pont (navigateur)', () => {
  it('chaque enveloppe rend un résultat', async () => {
    vi.stubGlobal('location', { origin: 'http://192.168.1.20:47820' });
    expect(await demarrerServeurWifi(47820, '{}')).toEqual({
      ok: true,
      valeur: { ...statutWifiParDefaut(), url_base: 'http://192.168.1.20:47820' },
    });
    expect(await arreterServeurWifi()).toEqual({ ok: true, valeur: undefined });
    expect(await etatServeurWifi()).toEqual({ actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 });
    expect(await majSnapshotWifi('{}')).toEqual({ ok: true, valeur: { ok: false, revision: 0 } });
    expect(await tirerMutationsWifi()).toEqual({
      ok: true,
      valeur: { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0 },
    });
    expect(await revoquerSessionWifi('t')).toEqual({ ok: true, valeur: undefined });
  });
});

describe("serveur Wi-Fi local par l'hôte", () => {
  it('passe les arguments exacts et lit le JSON rendu', async () => {
    const appels = installerHote((commande) => {
      switch (commande) {
        case 'demarrer_serveur_wifi':
        case 'etat_serveur_wifi':
          return JSON.stringify(ACTIF);
        case 'maj_snapshot_wifi':
          return '{"ok":true,"revision":4}';
        case 'tirer_mutations_wifi':
          return '{"mutations":[{"op_uuid":"u"}],"comptes_maj":null,"invitations_maj":[],"sessions":[],"revision":5}';
        default:
          return undefined;
      }
    });
    expect(await demarrerServeurWifi(47820, '{"a":1}')).toEqual({ ok: true, valeur: ACTIF });
    expect(await etatServeurWifi()).toEqual(ACTIF);
    expect(await majSnapshotWifi('{"a":2}')).toEqual({ ok: true, valeur: { ok: true, revision: 4 } });
    expect(await tirerMutationsWifi()).toEqual({
      ok: true,
      valeur: { mutations: [{ op_uuid: 'u' }], comptes_maj: null, invitations_maj: [], sessions: [], revision: 5 },
    });
    expect(await revoquerSessionWifi('jeton')).toEqual({ ok: true, valeur: undefined });
    expect(await arreterServeurWifi()).toEqual({ ok: true, valeur: undefined });
    expect(appels).toEqual([
      { commande: 'demarrer_serveur_wifi', args: { port: 47820, snapshotJson: '{"a":1}' } },
      { commande: 'etat_serveur_wifi', args: {} },
      { commande: 'maj_snapshot_wifi', args: { snapshotJson: '{"a":2}' } },
      { commande: 'tirer_mutations_wifi', args: {} },
      { commande: 'revoquer_session_wifi', args: { token: 'jeton' } },
      { commande: 'arreter_serveur_wifi', args: {} },
    ]);
  });

  it("transmet les échecs à l'appelant, sauf l'état qui reprend le statut arrêté", async () => {
    installerHote((commande) => {
      throw `refus de ${commande}`;
    });
    expect(await demarrerServeurWifi(47820, '{}')).toEqual({ ok: false, message: 'refus de demarrer_serveur_wifi' });
    expect(await arreterServeurWifi()).toEqual({ ok: false, message: 'refus de arreter_serveur_wifi' });
    expect(await majSnapshotWifi('x')).toEqual({ ok: false, message: 'refus de maj_snapshot_wifi' });
    expect(await tirerMutationsWifi()).toEqual({ ok: false, message: 'refus de tirer_mutations_wifi' });
    expect(await revoquerSessionWifi('t')).toEqual({ ok: false, message: 'refus de revoquer_session_wifi' });
    expect(await etatServeurWifi()).toEqual(statutWifiParDefaut());
  });

  it('une réponse qui n’est pas du JSON est un échec lisible', async () => {
    installerHote(() => 'pas du json');
    const r = await tirerMutationsWifi();
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.message).toMatch(/^Réponse illisible du serveur Wi-Fi local : /);
    expect(await etatServeurWifi()).toEqual(statutWifiParDefaut());
  });
});

describe('serveur Wi-Fi local par Android', () => {
  it('appelle les opérations présentes et lit leur champ json', async () => {
    const appels = installerAndroid({
      startWifiServer: () => ({ json: JSON.stringify(ACTIF) }),
      wifiServerStatus: () => ({ json: JSON.stringify(ACTIF) }),
    });
    expect(await demarrerServeurWifi(47820, '{}')).toEqual({ ok: true, valeur: ACTIF });
    expect(await etatServeurWifi()).toEqual(ACTIF);
    expect(appels.map((a) => a.commande)).toEqual(['startWifiServer', 'wifiServerStatus']);
    expect(appels[0].args).toEqual({ port: 47820, snapshotJson: '{}' });
    // Optional operations that the shell lacks: the browser fallback.
    expect(await tirerMutationsWifi()).toEqual({
      ok: true,
      valeur: { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0 },
    });
  });
});
