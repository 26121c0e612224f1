// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { montageParTest } from '../../ui/test-outils';
import { serveurFactice } from '../client/test-outils';
import { EcranRejoindreEquipe } from './EcranRejoindreEquipe';

let finirEmpreintes: (() => void) | null = null;
vi.mock('../../access', async (original) => ({
  ...(await original<typeof import('../../access')>()),
  // Held until the test lets it go, so the busy state can be seen.
  deriverEmpreinte: (secret: string) =>
    new Promise<string>((fini) => {
      const avant = finirEmpreintes;
      finirEmpreintes = () => {
        avant?.();
        fini('h-' + secret);
      };
    }),
}));

const dom = montageParTest(undefined, () => {
  vi.unstubAllGlobals();
  sessionStorage.clear();
  finirEmpreintes = null;
});

const $ = (testId: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${testId}"]`);
const titre = () => dom.conteneur.querySelector('h1')?.textContent;

async function saisir(testId: string, valeur: string) {
  const champ = $(testId) as HTMLInputElement;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(champ, valeur);
    champ.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
async function cliquer(testId: string) {
  await act(async () => $(testId)!.click());
}
async function monter(p: { inviteParam?: string; message?: string; structureNom?: string } = {}) {
  const onConnecte = vi.fn();
  await act(async () =>
    dom.racine.render(<EcranRejoindreEquipe inviteParam={p.inviteParam ?? ''} message={p.message ?? ''} structureNom={p.structureNom} onConnecte={onConnecte} />),
  );
  return onConnecte;
}

describe('join screen', () => {
  it('opens on the invitation tab with the invitation code pre-filled and the message handed by the shell', async () => {
    serveurFactice({});
    await monter({ inviteParam: '12a34 56789', message: 'Session révoquée par le Propriétaire.', structureNom: 'Atelier Bacongo' });
    expect(titre()).toBe("Rejoindre l'équipe");
    expect(dom.conteneur.textContent).toContain('TALVEN Atelier Mobile Pro · Atelier Bacongo');
    expect(($('wifi-input-code') as HTMLInputElement).value).toBe('123456');
    expect($('erreur-rejoindre')?.textContent).toBe('Session révoquée par le Propriétaire.');
    expect($('erreur-rejoindre')?.getAttribute('role')).toBe('alert');
    expect($('onglet-rejoindre-invite')?.className).toContain('talven-btn-primaire');
    await saisir('wifi-input-code', '9x8-7');
    expect(($('wifi-input-code') as HTMLInputElement).value).toBe('987');
    await cliquer('btn-verifier-invitation-wifi');
    expect($('erreur-rejoindre')?.textContent).toBe("Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.");
  });

  it('a validated first-access invitation leads to the login tab with the personalisation block, then logs in', async () => {
    let repondre: (() => void) | null = null;
    const serveur = serveurFactice({
      'POST /api/wifi/rejoindre': () =>
        new Promise((fini) => {
          repondre = () => fini({ corps: { ok: true, identifiant: 'kofi', nom_complet: 'Kofi Mensah', premier_acces: true, a_mot_de_passe: true, sel_hex: 'a1' } });
        }),
      'POST /api/wifi/login': () => ({ corps: { ok: true, token: 'jeton-kofi', compte: { id: 'c1', identifiant: 'kofi' } } }),
    });
    const onConnecte = await monter({ inviteParam: '123456' });
    expect(dom.conteneur.textContent).toContain("Réseau Wi-Fi local de l'équipe");
    await cliquer('btn-verifier-invitation-wifi');
    expect($('btn-verifier-invitation-wifi')?.textContent).toBe('Vérification en cours...');
    expect(($('btn-verifier-invitation-wifi') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => repondre?.());

    expect(titre()).toBe('Connexion collaborateur');
    expect($('info-rejoindre')?.textContent).toBe(
      'Invitation validée pour Kofi Mensah. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    expect($('form-connexion-collaborateur')?.textContent).toContain('Collaborateur : Kofi Mensah');
    expect(($('wifi-login-identifiant') as HTMLInputElement).value).toBe('kofi');
    expect(($('wifi-login-identifiant') as HTMLInputElement).readOnly).toBe(true);
    expect($('bloc-personnalisation-premier-acces')?.textContent).toContain('Premier accès — Personnalisation obligatoire');
    expect(dom.conteneur.querySelector('label[for="rj-motDePasse"]')?.textContent).toBe('Mot de passe initial (remis par le Propriétaire) *');
    expect(dom.conteneur.querySelector('label[for="rj-pin"]')?.textContent).toBe('Code PIN initial à 6 chiffres *');
    expect($('btn-connexion-collaborateur-wifi')?.textContent).toBe("Enregistrer mes accès et ouvrir l'application");

    await saisir('wifi-login-mdp', 'atelier-kofi');
    await saisir('wifi-login-pin', '24a6810');
    expect(($('wifi-login-pin') as HTMLInputElement).value).toBe('246810');
    await saisir('wifi-new-mdp', 'perso-kofi');
    await saisir('wifi-new-mdp-confirm', 'perso-kofi');
    await saisir('wifi-new-pin', '1357901');
    await saisir('wifi-new-pin-confirm', '135790');
    expect(($('wifi-new-pin') as HTMLInputElement).value).toBe('135790');
    await cliquer('btn-connexion-collaborateur-wifi');
    expect($('btn-connexion-collaborateur-wifi')?.textContent).toBe('Authentification sécurisée...');
    expect(($('btn-connexion-collaborateur-wifi') as HTMLButtonElement).disabled).toBe(true);
    // One release lets go of every derivation started so far: the four run side by side, not one after another.
    await act(async () => finirEmpreintes?.());
    await vi.waitFor(() => expect(onConnecte).toHaveBeenCalledTimes(1));
    expect(onConnecte.mock.calls[0][0]).toMatchObject({ token: 'jeton-kofi' });
    expect(serveur.vers('/api/wifi/login')[0].corps).toMatchObject({ code_invite: '123456', pin_hash_hex: 'h-246810', nouveau_pin_hash_hex: 'h-135790' });
  });

  it('the direct login tab clears the error, assumes a password and offers the plain login', async () => {
    serveurFactice({ 'GET /api/wifi/salt': () => ({ statut: 404, corps: { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." } }) });
    await monter({ message: "Vous avez été déconnecté de l'équipe." });
    await cliquer('onglet-connexion-directe');
    expect($('erreur-rejoindre')).toBeNull();
    expect($('onglet-connexion-directe')?.className).toContain('talven-btn-primaire');
    expect($('bloc-personnalisation-premier-acces')).toBeNull();
    expect(dom.conteneur.querySelector('label[for="rj-motDePasse"]')?.textContent).toBe('Mot de passe personnel *');
    expect($('btn-connexion-collaborateur-wifi')?.textContent).toBe("Se connecter à l'équipe");
    await saisir('wifi-login-identifiant', 'inconnu');
    await saisir('wifi-login-pin', '111111');
    await cliquer('btn-connexion-collaborateur-wifi');
    await vi.waitFor(() => expect($('erreur-rejoindre')?.textContent).toBe("Identifiant collaborateur introuvable sur l'appareil maître."));
    expect(($('wifi-login-identifiant') as HTMLInputElement).readOnly).toBe(false);
  });
});
