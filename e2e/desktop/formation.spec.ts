// The real window: a quiz passed and its certificate laid out by the PDF worker
// inside WebKitGTK, then saved by the host under Documents.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';

import { AtelierBureau } from './atelier';

const BONNES_REPONSES = [0, 1, 1, 0, 1];
const texteDe = (testId: string) => `(document.querySelector('[data-testid="${testId}"]')?.textContent ?? '')`;

test('certificate PDF from the training screen, saved by the host and readable', async () => {
  const atelier = await AtelierBureau.demarrer();
  try {
    await atelier.saisirTestId('champ-pin', '481357');
    await atelier.cliquerTestId('bouton-creer-proprietaire');
    await atelier.attendreTestId('accueil');
    await atelier.cliquerTestId('nav-formation');
    await atelier.attendreTestId('ecran-formation');

    await atelier.cliquerTestId('evaluer-module1');
    for (const [i, bonne] of BONNES_REPONSES.entries()) {
      await atelier.session.cliquer(await atelier.session.trouver(`input[name="quiz-module1-q${i + 1}"][value="${bonne}"]`));
    }
    await atelier.cliquerTestId('soumettre-quiz-formation');
    await atelier.attendre(`${texteDe('badge-formation-module1')} === 'Réussi'`);

    await atelier.cliquerTestId('certificat-module1');
    const reference = /CERT-ATL-MODULE1-\d{4}/.exec(await atelier.texteTestId('feuille-titre'))?.[0] ?? '';
    expect(reference).not.toBe('');
    await atelier.cliquerTestId('telecharger-titre-pdf');
    await atelier.attendre(`${texteDe('message-formation')}.startsWith('Fichier enregistré dans : ')`, 60_000);

    const chemin = join(atelier.userProfile, 'Documents', 'TALVEN Atelier Mobile Pro', `Certificat-TALVEN-${reference}.pdf`);
    expect(await atelier.texteTestId('message-formation')).toContain(`Fichier enregistré dans : ${chemin}`);
    expect(existsSync(chemin)).toBe(true);
    expect(atelier.ouvertures()).toEqual([]);
    const lancer = (outil: string, ...args: string[]) => execFileSync(outil, args, { encoding: 'utf8' });
    expect(lancer('qpdf', '--check', chemin)).toContain('No syntax or stream encoding errors found');
    expect(lancer('pdffonts', chemin)).toMatch(/\+Roboto-Regular\s+CID TrueType\s+Identity-H\s+yes yes/);
    const texte = lancer('pdftotext', '-layout', chemin, '-').replace(/\s+/g, ' ');
    for (const attendu of ['CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE', '20/20', `Réf. : ${reference}`]) expect(texte).toContain(attendu);
  } finally {
    await atelier.arreter();
  }
});
