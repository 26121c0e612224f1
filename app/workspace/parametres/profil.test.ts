import { describe, expect, it } from 'vitest';

import { PROFIL_PAR_DEFAUT, appliquerPays, fusionnerProfil } from '../../records';
import { auManuscrit, avecVisuel } from './profil';

describe('settings profile changes', () => {
  const base = fusionnerProfil(PROFIL_PAR_DEFAUT);
  it.each([
    ['logo', 'logoDataUrl', 'afficherLogo'],
    ['signature', 'signatureDataUrl', 'apposerSignature'],
    ['cachet', 'cachetDataUrl', 'apposerCachet'],
  ] as const)('importing a %s stores it and switches it on', (visuel, champ, drapeau) => {
    const p = avecVisuel(base, visuel, 'data:image/png;base64,AA==');
    expect([p[champ], p[drapeau]]).toEqual(['data:image/png;base64,AA==', true]);
  });
  it('returns to handwriting without dropping the pictures', () => {
    const p = auManuscrit(avecVisuel(avecVisuel(base, 'signature', 'data:s'), 'cachet', 'data:c'));
    expect([p.apposerSignature, p.apposerCachet, p.signatureDataUrl, p.cachetDataUrl]).toEqual([false, false, 'data:s', 'data:c']);
  });
  it('choosing the DRC replaces a typed mention', () => {
    const p = appliquerPays({ ...base, mentionsDroite: 'à la main' }, 'CD');
    expect([p.devise, p.mentionsDroite]).toEqual(['CDF', 'République démocratique du Congo\nDevise : CDF (CDF)']);
  });
});
