// Screenshots of every shell screen at phone and desktop widths, light and
// dark, for a visual check. Usage: node e2e/captures/captures.mjs <base URL> <output folder>
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright';

const base = process.argv[2] ?? 'http://127.0.0.1:5631/';
const sortie = process.argv[3] ?? '/tmp/captures-shell';
mkdirSync(sortie, { recursive: true });

const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function capturer(largeur, theme) {
  const telephone = largeur < 640;
  const contexte = await navigateur.newContext({
    viewport: { width: largeur, height: telephone ? 780 : 860 },
    deviceScaleFactor: 1,
    hasTouch: telephone,
    isMobile: telephone,
  });
  const page = await contexte.newPage();
  const nom = (n) => join(sortie, `${String(largeur)}-${theme}-${n}.png`);
  const photo = (n, pleine = true) => page.screenshot({ path: nom(n), fullPage: pleine });
  await page.goto(base);
  await page.evaluate((t) => localStorage.setItem('talven-theme', t), theme);
  await page.reload();
  await page.getByTestId('champ-identifiant').waitFor();
  await photo('01-assistant');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill('Atelier Mobile Poto-Poto');
  await page.getByLabel('Nom complet du signataire').fill('Jean Okemba');
  await photo('02-assistant-etape2');
  await page.getByRole('button', { name: 'Précédent' }).click();
  await page.getByTestId('champ-pin').fill('123456');
  await page.getByTestId('bouton-creer-proprietaire').click();
  await page.getByTestId('accueil').waitFor({ timeout: 30000 });
  await photo('03-accueil-vide');
  await page.getByTestId('charger-exemples-accueil').click();
  await page.getByTestId('kpi-total-fiches').getByText('15').waitFor();
  await photo('04-accueil');
  const ouvrir = async (testId) => {
    if (telephone) {
      await page.getByTestId('bouton-menu-mobile').click();
      await page.getByTestId('drawer-modules').getByTestId(testId).click();
    } else if (testId === 'drawer-parametres') await page.getByTestId('bouton-parametres').click();
    else await page.locator('nav.talven-barre-laterale').getByTestId(testId).click();
  };
  if (telephone) {
    await page.getByTestId('bouton-menu-mobile').click();
    await photo('05-tiroir-modules', false);
    await page.mouse.click(largeur - 8, 60);
    await page.getByTestId('btn-nav-plus').click();
    await photo('06-tiroir-plus', false);
    await page.mouse.click(largeur - 8, 60);
  }
  await ouvrir('nav-module1');
  await page.waitForTimeout(500);
  await photo('07-module');
  // The A4 viewer: the list, then one record.
  if (telephone) await page.getByTestId('btn-outils-mobile').click();
  await page.getByTestId('apercu-module1').click();
  await page.getByTestId('apercu-feuille-a4').waitFor();
  await photo('07a-apercu-liste', false);
  await page.getByTestId('doc-zoom-page').click();
  await photo('07b-apercu-liste-page', false);
  await page.getByTestId('fermer-apercu').click();
  if (telephone) {
    await page.getByRole('button', { name: /^Actions pour / }).first().click();
    await page.getByTestId('action-pdf-ligne-module1').click();
  } else {
    await page.getByRole('button', { name: 'Ouvrir', exact: true }).first().click();
    await page.getByTestId('apercu-fiche-module1').click();
  }
  await page.getByTestId('apercu-feuille-a4').waitFor();
  await photo('07c-apercu-fiche', false);
  await page.getByTestId('fermer-apercu').click();
  await ouvrir('nav-equipe');
  await page.getByTestId('collab-nom').fill('Awa Mabiala');
  await page.getByTestId('collab-id').fill('awa');
  await page.getByTestId('collab-mdp').fill('secret1');
  await page.getByTestId('collab-pin').fill('222222');
  await page.getByTestId('btn-creer-collab').click();
  await page.getByTestId('bloc-invitation').waitFor({ timeout: 30000 });
  await photo('08-equipe');
  await ouvrir('nav-journal');
  await page.getByTestId('btn-verifier-journal').click();
  await page.getByTestId('resultat-journal').waitFor();
  await photo('09-journal');
  await ouvrir('drawer-parametres');
  await photo('10-parametres');
  await ouvrir('nav-aide');
  await photo('11-aide');
  await page.getByRole('tab').nth(1).click();
  await photo('12-aide-module');
  await ouvrir('nav-apropos');
  await photo('13-apropos');
  await page.getByTestId('bouton-verrouiller').click();
  await page.getByTestId('ecran-connexion').waitFor();
  await page.getByTestId('login-pin').fill('123');
  await photo('14-verrou');
  await contexte.close();
}

const largeurs = process.env.LARGEURS ? process.env.LARGEURS.split(',').map(Number) : [360, 1280];
for (const largeur of largeurs) for (const theme of ['clair', 'sombre']) await capturer(largeur, theme);
await navigateur.close();
console.log('captures dans', sortie);
