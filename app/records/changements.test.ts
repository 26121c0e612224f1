import { afterEach, describe, expect, it, vi } from 'vitest';
import { signalerChangement, surChangement } from './changements';

const desabonnements: Array<() => void> = [];
const ecouter = (f: (tables: ReadonlySet<string>) => void) => desabonnements.push(surChangement(f));
afterEach(() => desabonnements.splice(0).forEach((d) => d()));

describe('change events', () => {
  it('delivers the tables to every listener until it unsubscribes', () => {
    const recus: string[][] = [];
    const arret = surChangement((t) => recus.push([...t]));
    signalerChangement(['journal', 'comptes', 'journal']);
    arret();
    signalerChangement(['meta']);
    expect(recus).toEqual([['journal', 'comptes']]);
  });

  it('a throwing listener neither reaches the writer nor silences the others', () => {
    const erreur = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const recus: string[][] = [];
    ecouter(() => {
      throw new Error('écran en panne');
    });
    ecouter((t) => recus.push([...t]));
    expect(() => signalerChangement(['parametres'])).not.toThrow();
    expect(recus).toEqual([['parametres']]);
    erreur.mockRestore();
  });

  it('says nothing when no table changed', () => {
    const recus: string[][] = [];
    ecouter((t) => recus.push([...t]));
    signalerChangement([]);
    expect(recus).toEqual([]);
  });
});
