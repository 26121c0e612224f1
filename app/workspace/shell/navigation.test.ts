import { describe, expect, it } from 'vitest';

import { droitsDuRole } from '../../access/roles';
import {
  ecranAutorise,
  pousserHistorique,
  resoudreRetour,
  type EntreeHistorique,
  type EtatRetour,
} from './navigation';
import type { CleEcran } from './registre';

const m = (id: string): EntreeHistorique => ({ ecran: 'module', moduleId: id });
const e = (ecran: CleEcran): EntreeHistorique => ({ ecran });

describe('pousserHistorique', () => {
  const cas: { nom: string; avant: EntreeHistorique[]; courant: EntreeHistorique; dest: EntreeHistorique; apres: EntreeHistorique[] }[] = [
    { nom: 'même module', avant: [], courant: m('module1'), dest: m('module1'), apres: [] },
    { nom: 'autre module', avant: [], courant: m('module1'), dest: m('module2'), apres: [m('module1')] },
    { nom: 'accueil vers aide', avant: [], courant: e('accueil'), dest: e('aide'), apres: [e('accueil')] },
    { nom: 'moduleId absent = vide', avant: [], courant: { ecran: 'aide', moduleId: '' }, dest: e('aide'), apres: [] },
    { nom: 'doublons non consécutifs gardés', avant: [e('aide')], courant: e('accueil'), dest: e('aide'), apres: [e('aide'), e('accueil')] },
  ];
  it.each(cas)('$nom', ({ avant, courant, dest, apres }) => {
    expect(pousserHistorique(avant, courant, dest)).toEqual(apres);
  });
  it('keeps only the 40 newest after 45 screens in a row', () => {
    let h: EntreeHistorique[] = [];
    let courant = m('module0');
    for (let i = 1; i <= 45; i++) {
      const dest = m('module' + i);
      h = pousserHistorique(h, courant, dest);
      courant = dest;
    }
    expect(h).toHaveLength(40);
    expect(h[0]).toEqual(m('module5'));
    expect(h[39]).toEqual(m('module44'));
  });
});

describe('ecranAutorise', () => {
  const cas: [CleEcran, string, boolean, boolean][] = [
    ['parametres', 'proprietaire', false, true],
    ['parametres', 'proprietaire', true, false],
    ['parametres', 'gestionnaire', false, false],
    ['journal', 'gestionnaire', false, true],
    ['journal', 'gestionnaire', true, false],
    ['journal', 'operateur', false, false],
    ['rapports', 'gestionnaire', false, true],
    ['rapports', 'gestionnaire', true, true],
    ['rapports', 'proprietaire', true, true],
    ['rapports', 'operateur', true, false],
    ['rapports', 'lecteur', false, false],
    ['equipe', 'gestionnaire', false, false],
    ['equipe', 'proprietaire', false, true],
    ['aide', 'lecteur', true, true],
    ['formation', 'inconnu', false, true],
    ['accueil', 'lecteur', false, true],
  ];
  it.each(cas)('%s pour %s (collaborateur %s) → %s', (ecran, role, collab, attendu) => {
    expect(ecranAutorise(ecran, droitsDuRole(role), collab)).toBe(attendu);
  });
});

describe('resoudreRetour', () => {
  const base: EtatRetour = {
    calendrierOuvert: false,
    gardeOuverte: false,
    sauvegardeOuverte: false,
    conflitsEnAttente: false,
    tiroirOuvert: false,
    ecran: 'aide',
    historique: [e('accueil'), m('module2')],
  };
  const cas: { nom: string; etat: Partial<EtatRetour>; module?: boolean; attendu: ReturnType<typeof resoudreRetour>; moduleAppele: boolean }[] = [
    { nom: 'calendrier avant tout', etat: { calendrierOuvert: true, gardeOuverte: true, tiroirOuvert: true }, attendu: { type: 'calendrier' }, moduleAppele: false },
    { nom: 'garde', etat: { gardeOuverte: true, tiroirOuvert: true }, attendu: { type: 'fermer-garde' }, moduleAppele: false },
    { nom: 'sauvegarde', etat: { sauvegardeOuverte: true, conflitsEnAttente: true }, attendu: { type: 'fermer-sauvegarde' }, moduleAppele: false },
    { nom: 'conflits', etat: { conflitsEnAttente: true, tiroirOuvert: true }, attendu: { type: 'vider-conflits' }, moduleAppele: false },
    { nom: 'tiroir', etat: { tiroirOuvert: true }, module: true, attendu: { type: 'fermer-tiroirs' }, moduleAppele: false },
    { nom: 'module consomme', etat: { ecran: 'module' }, module: true, attendu: { type: 'module' }, moduleAppele: true },
    { nom: 'dépile', etat: {}, attendu: { type: 'aller', destination: m('module2'), historique: [e('accueil')] }, moduleAppele: true },
    { nom: 'historique vide sur écran secondaire', etat: { historique: [] }, attendu: { type: 'aller', destination: e('accueil'), historique: [] }, moduleAppele: true },
    { nom: 'historique vide à l’accueil', etat: { historique: [], ecran: 'accueil' }, attendu: { type: 'rien' }, moduleAppele: true },
  ];
  it.each(cas)('$nom', ({ etat, module, attendu, moduleAppele }) => {
    let appele = false;
    const r = resoudreRetour({ ...base, ...etat }, () => {
      appele = true;
      return module ?? false;
    });
    expect(r).toEqual(attendu);
    expect(appele).toBe(moduleAppele);
  });
});
