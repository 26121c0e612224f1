// First load of the page over the LAN, as a phone's browser does it: Chromium at
// 360 × 740 opens an invitation link on the real LAN server serving the page
// embedded in the executable, and every answer it loads is counted (heads and
// bodies as they crossed the wire). Goal: ≤ 300 KB with gzip accepted, which
// browsers send over plain HTTP; the bytes without compression are what every
// load cost before the server compressed.
import { chromium, test } from '@playwright/test';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { CHROMIUM_ARGS } from '../../playwright.config';

const RACINE = fileURLToPath(new URL('../..', import.meta.url));
const BUILD = process.env.BUILD_DIR ?? `${RACINE}build`;
const SERVEUR = `${BUILD}/lan_bench_statique`;

test('premier chargement de la page sur le réseau local', async () => {
  test.setTimeout(600_000);
  if (!existsSync(SERVEUR)) execFileSync('cmake', ['--build', BUILD, '--target', 'lan_bench_statique'], { stdio: 'inherit' });
  const serveur = spawn(SERVEUR, ['0', '--page'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const statut = await new Promise<{ port: number }>((ok, ko) => {
      serveur.stdout.once('data', (d: Buffer) => ok(JSON.parse(d.toString().split('\n')[0]) as { port: number }));
      serveur.once('exit', (code) => ko(new Error('serveur arrêté : ' + code)));
    });
    const adresse = `http://127.0.0.1:${statut.port}/rejoindre-equipe?invite=123456`;
    const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
    try {
      const contexte = await navigateur.newContext({ viewport: { width: 360, height: 740 } });
      const page = await contexte.newPage();
      const mesures: Promise<{ url: string; filaire: number; decode: number; codage: string }>[] = [];
      page.on('requestfinished', (requete) => {
        mesures.push(
          (async () => {
            const tailles = await requete.sizes();
            const reponse = await requete.response();
            const corps = reponse ? await reponse.body().catch(() => Buffer.alloc(0)) : Buffer.alloc(0);
            return {
              url: requete.url().replace(/^http:\/\/[^/]+/, ''),
              filaire: tailles.responseHeadersSize + tailles.responseBodySize,
              decode: tailles.responseHeadersSize + corps.length,
              codage: (await reponse?.headerValue('content-encoding')) ?? '',
            };
          })(),
        );
      });
      await page.goto(adresse, { waitUntil: 'networkidle' });
      await page.waitForTimeout(2_000); // chunks loaded after the first screen
      const toutes = await Promise.all(mesures);
      const filaire = toutes.reduce((a, m) => a + m.filaire, 0);
      const decode = toutes.reduce((a, m) => a + m.decode, 0);
      console.log(
        JSON.stringify(
          {
            requetes: toutes.map((m) => `${m.url} ${m.filaire} ${m.codage || 'identité'}`),
            octets_transferes_gzip: filaire,
            octets_sans_compression: decode,
            objectif_300ko: filaire <= 300 * 1024 ? 'atteint' : 'manqué',
          },
          null,
          2,
        ),
      );
    } finally {
      await navigateur.close();
    }
  } finally {
    serveur.kill('SIGTERM');
  }
});
