import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import jsQR from 'jsqr';
import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';

import { adresseImageQr, encoderQr, svgQr, versionPourLongueur } from './qr';

const lien = (n: number) => {
  const base = 'http://192.168.1.20:47820/rejoindre-equipe?invite=';
  return (base + '0123456789'.repeat(20)).slice(0, n);
};

/** Pixels drawn from the SVG's own path: the test reads the drawing, not the encoder. */
function rasteriser(svg: string, echelle = 4): { largeur: number; rgba: Uint8ClampedArray } {
  const cote = Number(/viewBox="0 0 (\d+) \1"/.exec(svg)![1]);
  const d = /<path d="([^"]*)"/.exec(svg)![1];
  const largeur = cote * echelle;
  const rgba = new Uint8ClampedArray(largeur * largeur * 4).fill(255);
  for (const m of d.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    const [x, y] = [Number(m[1]), Number(m[2])];
    for (let dy = 0; dy < echelle; dy++)
      for (let dx = 0; dx < echelle; dx++) {
        const i = ((y * echelle + dy) * largeur + x * echelle + dx) * 4;
        rgba[i] = 0x11;
        rgba[i + 1] = 0x13;
        rgba[i + 2] = 0x18;
      }
  }
  // Every drawn command is a unit square: nothing else hides in the path.
  expect(d.replace(/M\d+ \d+h1v1h-1z/g, '')).toBe('');
  return { largeur, rgba };
}

describe('QR code of an invitation link', () => {
  it.each([
    // length, version, modules, view box
    [1, 1, 21, 29],
    [17, 1, 21, 29],
    [18, 2, 25, 33],
    [40, 3, 29, 37],
    [53, 3, 29, 37],
    [54, 4, 33, 41],
    [60, 4, 33, 41],
    [106, 5, 37, 45],
    [134, 6, 41, 49],
    [154, 7, 45, 53],
    [192, 8, 49, 57],
    [250, 8, 49, 57],
  ])('a %i-byte link is version %i (%i modules, view box %i)', (n, version, modules, vue) => {
    const s = encoderQr(lien(n));
    expect([s.version, s.taille]).toEqual([version, modules]);
    expect(svgQr(lien(n))).toContain(`viewBox="0 0 ${vue} ${vue}"`);
  });

  it('draws the size asked for (220 by default) on a white ground with one dark path', () => {
    const svg = svgQr(lien(40), 200);
    expect(svg).toMatch(/^<svg [^>]*width="200" height="200"/);
    expect(svgQr(lien(40))).toMatch(/width="220" height="220"/);
    expect(svg).toContain('<rect width="37" height="37" fill="#FFFFFF"/>');
    expect(svg.match(/<path /g)).toHaveLength(1);
    expect(svg).toContain('fill="#111318"');
    expect(adresseImageQr(lien(40), 200)).toBe('data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg));
  });

  it('version rule counts UTF-8 bytes, with two bytes of header room', () => {
    expect([19, 34, 55, 80, 108, 136, 156, 194].map((c) => [versionPourLongueur(c - 2), versionPourLongueur(c - 1)])).toEqual([
      [1, 2],
      [2, 3],
      [3, 4],
      [4, 5],
      [5, 6],
      [6, 7],
      [7, 8],
      [8, 8],
    ]);
    expect(encoderQr('é'.repeat(9)).version).toBe(2); // 18 bytes
  });

  it.each([
    [1, 1],
    [3, 40],
    [4, 60],
    [7, 154],
    [8, 192],
  ])('version %i carries the format information of level L with mask 0', (version, longueur) => {
    const s = encoderQr(lien(longueur));
    expect(s.version).toBe(version);
    // Copy along column 8: bits 0–5 on rows 0–5, bit 6 on row 7, bit 7 on row 8, bits 8–14 on the last 7 rows.
    const lignes = [0, 1, 2, 3, 4, 5, 7, 8, ...Array.from({ length: 7 }, (_, i) => s.taille - 7 + i)];
    const bits = lignes.reduce((acc, l, i) => acc | (Number(s.sombre(l, 8)) << i), 0);
    expect(bits.toString(2).padStart(15, '0')).toBe('111011111000100');
  });

  const liens = [lien(40), lien(60), lien(120), lien(192), 'http://10.0.0.7:47825/rejoindre-equipe?invite=004217', 'https://exemple.test/équipe?invite=123456'];

  it.each(liens)('decodes back to the exact link with a decoder library: %s', (texte) => {
    const { largeur, rgba } = rasteriser(svgQr(texte));
    expect(jsQR(rgba, largeur, largeur)?.data).toBe(texte);
  });

  it('decodes back to the exact links with zbarimg on rendered PNGs', () => {
    const dossier = mkdtempSync(join(tmpdir(), 'qr-'));
    try {
      const fichiers = liens.map((texte, i) => {
        const { largeur, rgba } = rasteriser(svgQr(texte));
        const png = new PNG({ width: largeur, height: largeur });
        png.data = Buffer.from(rgba);
        const chemin = join(dossier, `qr-${i}.png`);
        writeFileSync(chemin, PNG.sync.write(png));
        return chemin;
      });
      for (const [i, f] of fichiers.entries()) {
        const sortie = execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', f], { stdio: ['ignore', 'pipe', 'ignore'] });
        expect(new TextDecoder().decode(sortie).replace(/\n$/, '')).toBe(liens[i]);
      }
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });
});
