// Page model of the owner's LAN sharing in the real window: set-up, a
// collaborator account with its invitation, the sharing switch.
import { AtelierBureau } from './atelier';

export const present = (testId: string) => `document.querySelector('[data-testid="${testId}"]') !== null`;

export interface Collaborateur {
  nom: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: string;
}

export const PIN_PROPRIETAIRE = '481357';

export async function creerProprietaire(atelier: AtelierBureau): Promise<void> {
  await atelier.attendre(present('ecran-assistant'));
  await atelier.saisirTestId('champ-pin', PIN_PROPRIETAIRE);
  await atelier.cliquerTestId('bouton-creer-proprietaire');
  await atelier.attendreTestId('accueil');
}

/** After a restart: the PIN lock, then the dashboard. */
export async function deverrouiller(atelier: AtelierBureau): Promise<void> {
  await atelier.attendre(present('ecran-connexion'));
  // With several accounts the field is a list, which may open on another one.
  const option = '[data-testid="login-identifiant"] option[value="proprietaire"]';
  if (await atelier.session.executer<boolean>(`return document.querySelector(arguments[0]) !== null;`, [option]))
    await atelier.session.cliquer(await atelier.session.trouver(option));
  await atelier.saisirTestId('login-pin', PIN_PROPRIETAIRE);
  await atelier.cliquerTestId('bouton-deverrouiller');
  await atelier.attendreTestId('accueil');
}

/** Creates the account on the Équipe screen and returns its invitation code. */
export async function creerCollaborateur(atelier: AtelierBureau, c: Collaborateur): Promise<string> {
  await atelier.cliquerTestId('nav-equipe');
  await atelier.attendreTestId('ecran-equipe');
  await atelier.saisirTestId('collab-nom', c.nom);
  await atelier.saisirTestId('collab-id', c.identifiant);
  await atelier.saisirTestId('collab-mdp', c.motDePasse);
  await atelier.saisirTestId('collab-pin', c.pin);
  await atelier.session.cliquer(await atelier.session.trouver(`[data-testid="collab-role"] option[value="${c.role}"]`));
  await atelier.cliquerTestId('btn-creer-collab');
  await atelier.attendreTestId('code-invitation-genere');
  return (await atelier.texteTestId('code-invitation-genere')).trim();
}

/** Switches sharing on from the Équipe screen and returns the server's address from the badge. */
export async function activerPartage(atelier: AtelierBureau): Promise<string> {
  if (!(await atelier.session.executer<boolean>(`return ${present('ecran-equipe')};`))) await atelier.cliquerTestId('nav-equipe');
  await atelier.attendreTestId('badge-serveur-wifi');
  await atelier.cliquerTestId('btn-toggle-wifi');
  await atelier.attendre(`document.querySelector('[data-testid="badge-serveur-wifi"]')?.textContent.startsWith('Actif · http://')`);
  return (await atelier.texteTestId('badge-serveur-wifi')).replace('Actif · ', '');
}

/** Rows of a store table read straight from the page's IndexedDB. */
export function lireTable<T = Record<string, unknown>>(atelier: AtelierBureau, table: string): Promise<T[]> {
  return atelier.session.executerAsync<T[]>(
    `const fini = arguments[arguments.length - 1];
     const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
     ouverture.onerror = () => fini([]);
     ouverture.onsuccess = () => {
       const base = ouverture.result;
       const lecture = base.transaction(arguments[0], 'readonly').objectStore(arguments[0]).getAll();
       lecture.onsuccess = () => { fini(lecture.result); base.close(); };
       lecture.onerror = () => { fini([]); base.close(); };
     };`,
    [table],
  );
}
