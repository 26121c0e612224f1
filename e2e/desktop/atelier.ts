// Page model of the real desktop window: starts the built executable under a
// private Xvfb through WebKitWebDriver, with its own temporary LOCALAPPDATA and
// USERPROFILE, and a recording `xdg-open` first on PATH so that every hand-off
// to the desktop's default handler can be checked.
import { type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as pause } from 'node:timers/promises';

import { arreterProcessus, demarrerXvfb, PiloteWebKit, type SessionWebDriver } from './webdriver';

export const EXECUTABLE =
  process.env.TALVEN_EXECUTABLE ?? fileURLToPath(new URL('../../build/talven-atelier', import.meta.url));

export type ReponseHote = { ok: true; valeur: string | null } | { ok: false; erreur: string };

export class AtelierBureau {
  session!: SessionWebDriver;

  private constructor(
    readonly dossier: string,
    private readonly xvfb: ChildProcess,
    private readonly pilote: PiloteWebKit,
  ) {}

  get localAppData(): string {
    return join(this.dossier, 'local');
  }

  get userProfile(): string {
    return join(this.dossier, 'profil');
  }

  private get traceOuvertures(): string {
    return join(this.dossier, 'ouvertures.txt');
  }

  static async demarrer(): Promise<AtelierBureau> {
    if (!existsSync(EXECUTABLE)) throw new Error(`Exécutable introuvable : ${EXECUTABLE} (lancez « make build »)`);
    const dossier = mkdtempSync(join(tmpdir(), 'talven-bureau-'));
    const binaires = join(dossier, 'bin');
    for (const d of ['local', 'profil', 'bin']) mkdirSync(join(dossier, d));
    const trace = join(dossier, 'ouvertures.txt');
    writeFileSync(
      join(binaires, 'xdg-open'),
      `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${trace}'; done\n`,
    );
    chmodSync(join(binaires, 'xdg-open'), 0o755);

    const { affichage, processus: xvfb } = await demarrerXvfb();
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      DISPLAY: affichage,
      LOCALAPPDATA: join(dossier, 'local'),
      USERPROFILE: join(dossier, 'profil'),
      PATH: `${binaires}:${process.env.PATH ?? '/usr/bin:/bin'}`,
      // No session bus in CI: keep GTK from trying to reach accessibility services.
      NO_AT_BRIDGE: '1',
    };
    delete env.WAYLAND_DISPLAY;
    let pilote: PiloteWebKit | undefined;
    try {
      pilote = await PiloteWebKit.demarrer(env);
      const atelier = new AtelierBureau(dossier, xvfb, pilote);
      await atelier.ouvrir();
      return atelier;
    } catch (e) {
      await pilote?.arreter();
      await arreterProcessus(xvfb);
      rmSync(dossier, { recursive: true, force: true });
      throw e;
    }
  }

  /** Starts the application and waits for the page to be up. */
  async ouvrir(): Promise<void> {
    this.session = await this.pilote.ouvrirSession(EXECUTABLE, ['--automation']);
    await this.session.definirDelaiScripts(30_000);
    await this.attendre("document.readyState === 'complete' && document.getElementById('root')?.childElementCount > 0");
  }

  /** Closes the window (the process ends) and starts the application again on the same data. */
  async redemarrer(): Promise<void> {
    await this.session.fermer();
    await this.ouvrir();
  }

  async attendre(expression: string, delaiMs = 30_000): Promise<void> {
    const fin = Date.now() + delaiMs;
    for (;;) {
      const vrai = await this.session.executer<boolean>(`return Boolean(${expression});`).catch(() => false);
      if (vrai) return;
      if (Date.now() > fin) throw new Error(`Délai dépassé en attendant : ${expression}`);
      await pause(100);
    }
  }

  private static selecteur(testId: string): string {
    return `[data-testid="${testId}"]`;
  }

  /** Waits until the element with this test id is in the page. */
  attendreTestId(testId: string, delaiMs?: number): Promise<void> {
    return this.attendre(`document.querySelector(${JSON.stringify(AtelierBureau.selecteur(testId))}) !== null`, delaiMs);
  }

  async cliquerTestId(testId: string): Promise<void> {
    await this.attendreTestId(testId);
    await this.session.cliquer(await this.session.trouver(AtelierBureau.selecteur(testId)));
  }

  async saisirTestId(testId: string, texte: string): Promise<void> {
    await this.attendreTestId(testId);
    await this.session.saisir(await this.session.trouver(AtelierBureau.selecteur(testId)), texte);
  }

  async texteTestId(testId: string): Promise<string> {
    await this.attendreTestId(testId);
    return this.session.texte(await this.session.trouver(AtelierBureau.selecteur(testId)));
  }

  /** Calls a host command through the page's own bridge object. */
  invoquer(commande: string, args?: unknown): Promise<ReponseHote> {
    return this.session.executerAsync<ReponseHote>(
      `const fini = arguments[arguments.length - 1];
       window.__TALVEN_HOTE__.invoke(arguments[0], arguments[1]).then(
         (valeur) => fini({ ok: true, valeur: valeur === undefined ? null : valeur }),
         (erreur) => fini({ ok: false, erreur: String(erreur) }));`,
      [commande, args],
    );
  }

  /** The application's process: the driver's child running our executable. */
  pidApplication(): number | null {
    const parent = this.pilote.pid;
    for (const entree of readdirSync('/proc')) {
      if (!/^\d+$/.test(entree)) continue;
      try {
        const stat = readFileSync(`/proc/${entree}/stat`, 'utf8');
        // "pid (comm) state ppid ...": comm may hold spaces, so read after the last ")".
        const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        if (ppid === parent && stat.includes('(talven-atelier)')) return Number(entree);
      } catch {
        // gone meanwhile
      }
    }
    return null;
  }

  /** Kills the application outright (no shutdown at all), then forgets its session. */
  async tuer(): Promise<void> {
    const pid = this.pidApplication();
    if (pid === null) throw new Error("Processus de l'application introuvable");
    process.kill(pid, 'SIGKILL');
    for (let i = 0; i < 100 && existsSync(`/proc/${pid}`); i++) await pause(50);
    await this.session.fermer().catch(() => undefined);
  }

  /** Every argument handed to the desktop's default handler so far. */
  ouvertures(): string[] {
    if (!existsSync(this.traceOuvertures)) return [];
    return readFileSync(this.traceOuvertures, 'utf8').split('\n').filter(Boolean);
  }

  async arreter(): Promise<void> {
    await this.session?.fermer().catch(() => undefined);
    await this.pilote.arreter();
    await arreterProcessus(this.xvfb);
    rmSync(this.dossier, { recursive: true, force: true });
  }
}
