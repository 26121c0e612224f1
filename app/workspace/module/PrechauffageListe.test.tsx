// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { droitsDuRole } from '../../access';
import {
  enregistrerFiches,
  fermerBase,
  lireCopie,
  listerFiches,
  moduleParId,
  ouvrirBase,
  premierLotPreLu,
  prelirePremiersLots,
  PREMIER_LOT,
  type FicheModule,
} from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { noterListeDessinee, PrechauffageListe } from './PrechauffageListe';

const MODULE = moduleParId('module1');
const dom = montageParTest(() => {
  localStorage.clear();
  sessionStorage.clear();
});

let n = 0;
beforeEach(() => ouvrirBase(`prechauffage-${++n}`));
afterEach(() => fermerBase());

const fiche = (i: number): FicheModule => ({
  id: 'f' + i,
  op_uuid: 'op-f' + i,
  version_enregistrement: 1,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
  numero_fiche: 'REP-' + i,
  nom_client: 'Client ' + i,
  statut: 'En cours',
});

const tour = () => act(async () => new Promise((r) => setTimeout(r, 0)));

async function premierLotLu(): Promise<readonly FicheModule[]> {
  await enregistrerFiches(MODULE.table, Array.from({ length: PREMIER_LOT + 10 }, (_, i) => fiche(i)), 'proprietaire');
  prelirePremiersLots([MODULE.table]);
  for (let i = 0; i < 200 && !premierLotPreLu(MODULE.table); i++) await tour();
  const lot = premierLotPreLu(MODULE.table);
  expect(lot?.length).toBe(PREMIER_LOT);
  return lot!;
}

const stockages = () => JSON.stringify([{ ...localStorage }, { ...sessionStorage }]);

describe('module list warmed on the dashboard', () => {
  it('draws out of sight and out of reach, in steps, then leaves nothing behind: no write, no focus taken, the first screenful kept for the screen', async () => {
    const lot = await premierLotLu();
    const champ = document.createElement('input');
    document.body.appendChild(champ);
    champ.focus();
    const avant = stockages();
    const fichesAvant = await listerFiches(MODULE.table);

    await act(async () => dom.racine.render(<PrechauffageListe module={MODULE} devise="FCFA" role={droitsDuRole('proprietaire')} />));
    const etapes = new Set<string>();
    let lignes = 0;
    for (let i = 0; i < 200; i++) {
      const cadre = dom.conteneur.querySelector<HTMLElement>('.talven-prechauffage');
      if (cadre) {
        expect(cadre.getAttribute('aria-hidden')).toBe('true');
        expect(cadre.hasAttribute('inert')).toBe(true);
        expect(cadre.contains(document.activeElement)).toBe(false);
        etapes.add(cadre.innerHTML);
        lignes = Math.max(lignes, cadre.querySelectorAll('tbody tr:not(.talven-espaceur)').length);
      } else if (etapes.size > 0) break;
      await tour();
    }
    // Several steps, the last one with a screenful of rows, then nothing left.
    expect(etapes.size).toBeGreaterThan(3);
    expect(lignes).toBeGreaterThan(8);
    expect(dom.conteneur.innerHTML).toBe('');
    expect(document.activeElement).toBe(champ);
    expect(stockages()).toBe(avant);
    expect(await listerFiches(MODULE.table)).toEqual(fichesAvant);
    // The screen opened next still shows the first screenful at once.
    expect(lireCopie(MODULE.table, false)?.fiches).toEqual(lot);
    champ.remove();
  });

  it('draws nothing once a module list has been on screen in this page', async () => {
    await premierLotLu();
    noterListeDessinee();
    await act(async () => dom.racine.render(<PrechauffageListe module={MODULE} devise="FCFA" role={droitsDuRole('proprietaire')} />));
    for (let i = 0; i < 20; i++) {
      expect(dom.conteneur.innerHTML).toBe('');
      await tour();
    }
  });
});
