// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { DetecteurScan, cibleSaisie } from './scan';

/** Keys typed `ecart` ms apart, the last one Enter; what the detector gives on Enter. */
function taper(touches: (string | [string, number])[], ecart: number): (string | null)[] {
  const d = new DetecteurScan();
  let t = 1000;
  return touches.map((k) => {
    const [key, pause] = Array.isArray(k) ? k : [k, ecart];
    t += pause;
    return d.touche({ key, timeStamp: t });
  });
}
const code = (texte: string) => [...Array.from(texte), 'Enter'];

describe('scanner bursts against hand typing', () => {
  it.each<[string, (string | [string, number])[], number, string | null]>([
    ['a scanner: 12 keys 8 ms apart, then Enter', code('ATL-REP-0042'), 8, 'ATL-REP-0042'],
    ['upper case through Shift', ['Shift', 'A', 'Shift', 'T', 'Shift', 'L', '-', '1', '2', '3', 'Enter'], 6, 'ATL-123'],
    ['exactly six characters', code('REP001'), 20, 'REP001'],
    ['five characters are too few', code('REP01'), 8, null],
    ['a person typing 120 ms apart', code('ATL-REP-0042'), 120, null],
    ['a person at 40 ms, still too slow', code('ATL-REP-0042'), 40, null],
    ['keys typed long before a burst are not part of it', [['x', 500], ['y', 500], ['A', 500], ...code('TL-REP-9')], 5, 'ATL-REP-9'],
    ['a pause in the middle breaks the code', ['A', 'T', 'L', ['-', 300], 'R', 'E', 'P', '1', 'Enter'], 5, null],
    ['Enter long after the burst is a person', [...Array.from('ATL-REP-9'), ['Enter', 400]], 5, null],
    ['an arrow key in between', ['A', 'T', 'L', 'ArrowLeft', 'R', 'E', 'P', '1', 'Enter'], 5, null],
  ])('%s', (_cas, touches, ecart, attendu) => {
    const sorties = taper(touches, ecart);
    expect(sorties.slice(0, -1).every((s) => s === null)).toBe(true);
    expect(sorties.at(-1)).toBe(attendu);
  });

  it('a burst with a shortcut key held is no scan', () => {
    const d = new DetecteurScan();
    ['A', 'T', 'L', '1', '2', '3'].forEach((key, i) => d.touche({ key, timeStamp: i * 5, ctrlKey: i === 2 }));
    expect(d.touche({ key: 'Enter', timeStamp: 40 })).toBeNull();
  });

  it('two codes in a row', () => {
    const d = new DetecteurScan();
    const lire = (texte: string, depart: number) =>
      [...Array.from(texte), 'Enter'].map((key, i) => d.touche({ key, timeStamp: depart + i * 5 })).at(-1);
    expect(lire('ATL-REP-1', 0)).toBe('ATL-REP-1');
    expect(lire('ATL-REP-2', 1000)).toBe('ATL-REP-2');
  });
});

describe('keys typed into a field', () => {
  it.each([
    ['<input>', true],
    ['<textarea></textarea>', true],
    ['<select><option>a</option></select>', true],
    ['<div contenteditable="true"><span>x</span></div>', true],
    ['<button>Ok</button>', false],
    ['<div><span>x</span></div>', false],
  ])('%s → %s', (html, attendu) => {
    document.body.innerHTML = html;
    const el = document.body.querySelector('span') ?? document.body.firstElementChild;
    expect(cibleSaisie(el)).toBe(attendu);
  });
});
