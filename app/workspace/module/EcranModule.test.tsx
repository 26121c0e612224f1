// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { droitsDuRole } from '../../access';
import { PROFIL_PAR_DEFAUT, enregistrerFiche, fermerBase, moduleParId, ouvrirBase, supprimerFiches, type FicheModule } from '../../records';
import { ecrireContexte, lireContexte } from './contexte';
import type { ChangementExterne, ReponseMutationExterne } from '../../lan';
import { montageParTest } from '../../ui/test-outils';
import { VisionneuseA4 } from '../../documents/ecrans';
import { EcranModule, type ProprietesEcranModule } from './EcranModule';
import { MODULE_ESSAI } from './formulaire/essai.fixture';

const dom = montageParTest(() => {
  localStorage.clear();
  window.scrollTo = () => undefined;
});

const fiche = (id: string, valeurs: Record<string, unknown>): FicheModule => ({
  id, op_uuid: 'op-' + id, version_enregistrement: 3, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2026-01-0' + id.length + 'T00:00:00.000Z', ...valeurs,
});

async function monter(p: Partial<ProprietesEcranModule>) {
  const props: ProprietesEcranModule = {
    config: moduleParId('module1'), utilisateur: 'collab', role: droitsDuRole('gestionnaire'), devise: 'FCFA',
    structure: { ...PROFIL_PAR_DEFAUT }, modeFormation: false, Visionneuse: VisionneuseA4, ...p,
  };
  await act(async () => dom.racine.render(<EcranModule {...props} />));
  await act(async () => new Promise((r) => setTimeout(r, 0)));
}

const par = (testId: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${testId}"]`);
const bouton = (texte: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === texte);

async function cliquer(el: Element | null | undefined) {
  expect(el).toBeTruthy();
  await act(async () => (el as HTMLElement).click());
  await act(async () => new Promise((r) => setTimeout(r, 0)));
}

async function saisir(el: Element | null, valeur: string) {
  const champ = el as HTMLInputElement | HTMLSelectElement;
  const proto = champ instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(champ, valeur);
    champ.dispatchEvent(new Event(champ instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

// The store and the next animation frame come after some turns of the event
// loop: let them pass until the condition holds (or give up and let the
// assertion say so).
async function jusqua(condition: () => boolean) {
  for (let i = 0; i < 500 && !condition(); i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
}

function fauxLan(reponses: ReponseMutationExterne[]) {
  const recus: ChangementExterne[] = [];
  return {
    recus,
    onMutationExterne: async (c: ChangementExterne) => {
      recus.push(c);
      return reponses.shift() ?? { ok: true };
    },
  };
}

describe('collaborator mode', () => {
  const tables = {
    reparations_atelier: [
      fiche('a', {
        numero_fiche: 'REP-A', date_depot: '02/01/2026', date_livraison: '03/01/2026', nom_client: 'Loubaki', modele_appareil: 'A55',
        type_panne: 'Remplacement batterie', quantite: 1, prix_unitaire: 1000, montant_total: 1000, montant_verse: 0, reste_a_payer: 1000,
        mode_paiement: 'Wave', statut: 'En attente pièce',
      }),
      fiche('bb', { numero_fiche: 'REP-B', nom_client: 'Formation', est_formation: true }),
    ],
  };

  it('lists the snapshot without training records; a refused delete shows the answer', async () => {
    const lan = fauxLan([{ ok: false, message: 'Action refusée pour votre rôle.' }]);
    await monter({ tablesExternes: tables, onMutationExterne: lan.onMutationExterne });
    expect(dom.conteneur.textContent).toContain('1 élément');
    expect(dom.conteneur.textContent).not.toContain('REP-B');
    await cliquer(dom.conteneur.querySelector('tbody input[type=checkbox]'));
    await cliquer(bouton('Supprimer (1)'));
    await cliquer(par('confirmer-suppression'));
    expect(lan.recus).toEqual([{ type: 'delete', table: 'reparations_atelier', id: 'a' }]);
    expect(par('message-info-module')?.textContent).toContain('Action refusée pour votre rôle.');
  });

  it('rows refilled in place by a narrowing search show their own record, selection and actions', async () => {
    const trois = {
      reparations_atelier: ['x', 'yy', 'zzz'].map((id) => fiche(id, { numero_fiche: 'REP-' + id.toUpperCase(), nom_client: 'Client ' + id })),
    };
    const lan = fauxLan([]);
    await monter({ tablesExternes: trois, onMutationExterne: lan.onMutationExterne });
    await saisir(par('recherche-module1'), '');
    const lignes = () =>
      [...dom.conteneur.querySelectorAll('tbody tr:not(.talven-espaceur)')].map((tr) => {
        const c = tr.querySelector<HTMLInputElement>('input[type=checkbox]')!;
        return (c.checked ? '[x] ' : '[ ] ') + (tr.textContent?.match(/REP-[XYZ]+/)?.[0] ?? '');
      });
    // Newest change first: ZZZ, YY, X. Select the first row, then narrow so another record comes to it.
    await cliquer(dom.conteneur.querySelector('tbody input[type=checkbox]'));
    expect(lignes()).toEqual(['[x] REP-ZZZ', '[ ] REP-YY', '[ ] REP-X']);
    await saisir(par('recherche-module1'), 'client x');
    await jusqua(() => lignes().length === 1);
    expect(lignes()).toEqual(['[ ] REP-X']);
    await saisir(par('recherche-module1'), '');
    await jusqua(() => lignes().length === 3);
    expect(lignes()).toEqual(['[x] REP-ZZZ', '[ ] REP-YY', '[ ] REP-X']);
    await saisir(par('recherche-module1'), 'client x');
    await jusqua(() => lignes().length === 1);
    // "Ouvrir" on the refilled row opens its own record.
    await cliquer(bouton('Ouvrir'));
    expect(dom.conteneur.textContent).toContain('Client x');
    expect(dom.conteneur.textContent).not.toContain('Client zzz');
    ecrireContexte('module1', { ...lireContexte('module1')!, recherche: '' });
  });

  it('an edit is sent with its base version; a conflict returns to the list', async () => {
    const lan = fauxLan([{ ok: false, conflit: true }]);
    const vues: string[] = [];
    const sales: boolean[] = [];
    await monter({
      tablesExternes: tables, onMutationExterne: lan.onMutationExterne,
      onVueChange: (v) => vues.push(v), onDirtyChange: (s) => sales.push(s),
    });
    await cliquer(par('modifier-ligne-module1'));
    await saisir(par('champ-nom_client'), 'Loubaki Didier');
    expect(sales.at(-1)).toBe(true);
    await cliquer(par('bouton-enregistrer'));
    const envoi = lan.recus[0] as Extract<ChangementExterne, { type: 'upsert' }>;
    expect(envoi).toMatchObject({ type: 'upsert', table: 'reparations_atelier', base_version: 3 });
    expect(envoi.record).toMatchObject({ id: 'a', version_enregistrement: 4, nom_client: 'Loubaki Didier', est_exemple: false, est_formation: false });
    expect(par('message-info-module')?.textContent).toContain('Conflit détecté : choisissez la version dans la fenêtre de résolution.');
    expect(vues).toEqual(['liste', 'formulaire', 'liste']);
    expect(sales.at(-1)).toBe(false);
  });

  it('a CSV import sends one new record per line over the LAN; a refused line is not counted', async () => {
    const lan = fauxLan([{ ok: false, message: 'Refusé.' }, { ok: true }]);
    await monter({ tablesExternes: tables, onMutationExterne: lan.onMutationExterne });
    const entree = par('csv-import-module1')?.querySelector('input[type=file]') as HTMLInputElement;
    const contenu = '\uFEFFnom_client;quantite;prix_unitaire\r\nMakaya;2;1500\r\nOkemba;1;"2 500"';
    const fichier = new File([contenu], 'import.csv', { type: 'text/csv' });
    // jsdom's File has no text(); browsers have.
    Object.defineProperty(fichier, 'text', { value: async () => contenu });
    Object.defineProperty(entree, 'files', { value: [fichier], configurable: true });
    await act(async () => entree.dispatchEvent(new Event('change', { bubbles: true })));
    await jusqua(() => lan.recus.length === 2 && !!par('message-info-module'));
    const envois = lan.recus as Extract<ChangementExterne, { type: 'upsert' }>[];
    expect(envois.map((e) => [e.type, e.table, e.record.version_enregistrement, e.record.nom_client, e.record.montant_total])).toEqual([
      ['upsert', 'reparations_atelier', 1, 'Makaya', 3000],
      ['upsert', 'reparations_atelier', 1, 'Okemba', 2500],
    ]);
    expect(par('message-info-module')?.textContent).toContain('1 ligne(s) importée(s) depuis le fichier CSV.');
  });

  it('Enter in the search opens the one record whose reference is the text, and only then', async () => {
    const avecDeux = {
      reparations_atelier: [...tables.reparations_atelier, fiche('c', { numero_fiche: 'REP-AB', nom_client: 'Okemba' })],
    };
    const { onMutationExterne } = fauxLan([]);
    await monter({ tablesExternes: avecDeux, onMutationExterne });
    const entree = async (texte: string) => {
      await saisir(par('recherche-module1'), texte);
      await act(async () => par('recherche-module1')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    };
    // A part of a reference, or a training record's reference in normal mode, only narrows the list.
    for (const texte of ['REP-', 'REP-B']) {
      await entree(texte);
      expect(par('fiche-module1')).toBeNull();
    }
    await entree(' REP-A ');
    expect(par('fiche-module1')?.textContent).toContain('Loubaki');
  });

  it('a receipt and a label from the detail, on the width the settings chose', async () => {
    localStorage.setItem('talven-comptoir-v1', JSON.stringify({ largeurTicket: 58, formatEtiquette: '62x29' }));
    const { onMutationExterne } = fauxLan([]);
    await monter({ tablesExternes: tables, onMutationExterne });
    await cliquer(dom.conteneur.querySelector('tbody .talven-col-actions button'));
    expect(par('btn-ticket-module1')?.textContent).toBe('Ticket 58 mm');
    await cliquer(par('btn-ticket-module1'));
    expect(document.querySelector('[data-testid="apercu-ticket"]')?.textContent).toContain('Ticket de dépôt — Ticket 58 mm');
    expect(document.querySelector('[data-testid="apercu-ticket"] iframe')?.getAttribute('srcdoc')).toContain('REP-A');
    await cliquer(bouton('Fermer'));
    await cliquer(par('btn-etiquette-module1'));
    expect(document.querySelector('[data-testid="apercu-ticket"]')?.textContent).toContain('Étiquette 62 × 29 mm');
  });

  it('the back event closes the form, then is left to the shell', async () => {
    await monter({ tablesExternes: tables, onMutationExterne: fauxLan([]).onMutationExterne });
    await cliquer(par('ajouter-module1'));
    const retour = () => {
      const e = new Event('talven-back-module', { cancelable: true });
      act(() => void window.dispatchEvent(e));
      return e.defaultPrevented;
    };
    expect(retour()).toBe(true);
    expect(par('liste-module1')).toBeTruthy();
    expect(retour()).toBe(false);
  });
});

describe('list context per module', () => {
  it('"Modifier" from the detail saves the list context with the list scroll, not the detail one', async () => {
    const tables = { reparations_atelier: [fiche('a', { numero_fiche: 'REP-A', nom_client: 'Loubaki' })] };
    const defiler = (y: number) => Object.defineProperty(window, 'scrollY', { value: y, configurable: true });
    const defilements: number[] = [];
    window.scrollTo = ((_x: number, y: number) => void defilements.push(y)) as typeof window.scrollTo;
    await monter({ tablesExternes: tables, onMutationExterne: fauxLan([]).onMutationExterne });
    await saisir(par('recherche-module1'), 'loubaki');
    defiler(400);
    await cliquer(bouton('Ouvrir'));
    defiler(900);
    await cliquer(par('modifier-fiche-module1'));
    expect(lireContexte('module1')).toMatchObject({ recherche: 'loubaki', scrollY: 400 });
    const avant = defilements.length;
    await cliquer(bouton('Annuler'));
    // The list scroll is restored on the next frame.
    await jusqua(() => defilements.length > avant);
    expect(defilements.at(-1)).toBe(400);
    defiler(0);
  });

  it('returning to a module restores its search, filter and sort', async () => {
    const tables = { reparations_atelier: [], clients_fournisseurs_atl: [] };
    const lan = fauxLan([]).onMutationExterne;
    await monter({ tablesExternes: tables, onMutationExterne: lan });
    await saisir(par('recherche-module1'), 'écran');
    await saisir(par('filtre-module1'), 'En attente pièce');
    await monter({ config: moduleParId('module4'), tablesExternes: tables, onMutationExterne: lan });
    expect((par('recherche-module4') as HTMLInputElement).value).toBe('');
    await monter({ tablesExternes: tables, onMutationExterne: lan });
    expect((par('recherche-module1') as HTMLInputElement).value).toBe('écran');
    expect((par('filtre-module1') as HTMLSelectElement).value).toBe('En attente pièce');
  });
});

describe('optional field attributes', () => {
  const pieces = [fiche('p1', { designation: 'Écran A55', prix_unitaire: 30000 })];

  it('shows a field only while its condition holds, offers references and copies from them', async () => {
    await monter({ config: MODULE_ESSAI, tablesExternes: { stock_pieces_smartphones: pieces }, onMutationExterne: fauxLan([]).onMutationExterne });
    await cliquer(par('ajouter-essai'));
    expect(par('champ-chauffeur_nom')).toBeNull();
    await saisir(par('champ-avec_chauffeur'), 'Oui');
    expect(par('champ-chauffeur_nom')).toBeTruthy();
    expect(par('champ-consommation')?.getAttribute('placeholder')).toBe('Ex. 10,5');
    expect(par('champ-consommation')?.getAttribute('inputmode')).toBe('decimal');

    const options = [...dom.conteneur.querySelectorAll('datalist option')].map((o) => o.getAttribute('value'));
    expect(options).toEqual(['Écran A55']);
    await saisir(par('champ-vehicule'), 'Écran A55');
    expect((par('champ-prix_unitaire') as HTMLInputElement).value).toBe('30\u202f000');
  });

  it('quick-create refuses a missing required value', async () => {
    await monter({ config: MODULE_ESSAI, tablesExternes: { stock_pieces_smartphones: pieces }, onMutationExterne: fauxLan([]).onMutationExterne });
    await cliquer(par('ajouter-essai'));
    const plus = dom.conteneur.querySelector('button[title="Créer rapidement : Pièce détachée"]');
    await cliquer(plus);
    const dialogue = document.querySelector('[role=dialog][aria-label="Création rapide : Pièce détachée"]');
    expect(dialogue?.textContent).toContain('Création rapide — Pièce détachée');
    await cliquer(bouton('Créer et sélectionner'));
    expect(dialogue?.querySelector('[role=alert]')?.textContent).toBe('Le champ « Désignation pièce » est obligatoire.');
  });

  it('a quick-create sent while offline shows the offline message, not the default one', async () => {
    // Every required field of a contact is in the quick-create dialog or has a default.
    const contacts = moduleParId('module4');
    const config = { ...MODULE_ESSAI, champs: MODULE_ESSAI.champs.map((c) => (c.cle === 'vehicule' ? { ...c, reference: contacts.table } : c)) };
    const lan = fauxLan([{ ok: true, horsLigne: true }]);
    await monter({ config, tablesExternes: { [contacts.table]: [] }, onMutationExterne: lan.onMutationExterne });
    await cliquer(par('ajouter-essai'));
    await cliquer(dom.conteneur.querySelector(`button[title="Créer rapidement : ${contacts.objetCentral}"]`));
    await saisir(document.querySelector('[data-testid="champ-qa-nom_complet"]'), 'Boutique Moungali');
    await saisir(document.querySelector('[data-testid="champ-qa-telephone"]'), '+242 06 000 00 00');
    await saisir(document.querySelector('[data-testid="champ-qa-appareil_habituel"]'), 'iPhone');
    await cliquer(bouton('Créer et sélectionner'));
    expect(lan.recus[0]).toMatchObject({ type: 'upsert', table: contacts.table });
    expect((par('champ-vehicule') as HTMLInputElement).value).toBe('Boutique Moungali');
    expect(par('message-info-module')?.textContent).toContain(
      'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
    );
  });

  // Whole-unit fields show what they store; a decimal keeps its comma in progress.
  it.each([
    { cle: 'prix_unitaire', tape: '12,5', focalise: '125', quitte: '125' },
    { cle: 'prix_unitaire', tape: '1 500', focalise: '1500', quitte: '1\u202f500' },
    { cle: 'consommation', tape: '12,', focalise: '12,', quitte: '12' },
  ])('typing $tape into $cle reads $focalise, then $quitte', async ({ cle, tape, focalise, quitte }) => {
    await monter({ config: MODULE_ESSAI, tablesExternes: { stock_pieces_smartphones: pieces }, onMutationExterne: fauxLan([]).onMutationExterne });
    await cliquer(par('ajouter-essai'));
    const champ = par('champ-' + cle) as HTMLInputElement;
    act(() => champ.focus());
    await saisir(champ, tape);
    expect(champ.value).toBe(focalise);
    act(() => champ.blur());
    expect(champ.value).toBe(quitte);
  });
});

describe('owner mode follows the store', () => {
  let n = 0;
  beforeEach(() => ouvrirBase('test-ecran-module-' + n++));
  afterEach(() => fermerBase());
  const texte = () => dom.conteneur.textContent ?? '';
  // The list context of module1 outlives earlier tests: start from an unfiltered list.
  const monterSansFiltre = async () => {
    await monter({});
    await saisir(par('recherche-module1'), '');
    await saisir(par('filtre-module1'), 'TOUS');
    await jusqua(() => texte().includes('Aucun élément enregistré'));
  };

  it('a record written or deleted elsewhere shows in the open list without reload', async () => {
    await monterSansFiltre();
    expect(texte()).toContain('Aucun élément enregistré');
    // Written by another part of the page (LAN merge, import), not by this screen.
    const ecrite = await act(async () => enregistrerFiche('reparations_atelier', { numero_fiche: 'REP-EXT-1', nom_client: 'Ailleurs' }, 'autre'));
    await jusqua(() => texte().includes('REP-EXT-1'));
    expect(par('liste-module1')?.textContent).toContain('REP-EXT-1');
    expect(texte()).toContain('1 élément');
    await act(async () => void (await supprimerFiches('reparations_atelier', [ecrite.id], 'autre')));
    await jusqua(() => !texte().includes('REP-EXT-1'));
    expect(texte()).toContain('Aucun élément enregistré');
  });

  it('the A4 viewer opens over the detail and Escape or "Fermer" close only the viewer; on phones "PDF interne" opens it', async () => {
    await monterSansFiltre();
    await act(async () => void (await enregistrerFiche('reparations_atelier', { numero_fiche: 'REP-VUE-1', nom_client: 'Apercu' }, 'autre')));
    await jusqua(() => texte().includes('REP-VUE-1'));
    await cliquer(bouton('Ouvrir'));
    expect(par('fiche-module1')).toBeTruthy();

    await cliquer(par('apercu-fiche-module1'));
    expect(par('visualiseur-a4-interne')?.getAttribute('aria-label')).toBe('Visualiseur PDF A4 : Fiche réparation');
    await act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(par('visualiseur-a4-interne')).toBeNull();
    expect(par('fiche-module1')).toBeTruthy();

    await cliquer(par('apercu-fiche-module1'));
    await cliquer(par('fermer-apercu'));
    expect(par('visualiseur-a4-interne')).toBeNull();
    expect(par('fiche-module1')).toBeTruthy();

    window.innerWidth = 360;
    await act(async () => void window.dispatchEvent(new Event('resize')));
    expect(par('pdf-module1')?.textContent).toBe('PDF interne');
    await cliquer(par('pdf-module1'));
    expect(par('visualiseur-a4-interne')).toBeTruthy();
    window.innerWidth = 1024;
  });
});
