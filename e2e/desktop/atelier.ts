// Page model of the real desktop window: starts the built executable under a
// private Xvfb through WebKitWebDriver, with its own temporary LOCALAPPDATA and
// USERPROFILE (or, when asked, only a temporary HOME laid out the XDG way), and a
// recording `xdg-open` first on PATH so that every hand-off to the desktop's
// default handler can be checked. It runs the test executable, the only one that
// reads the TALVEN_TEST_* switches. The print dialog comes up on GTK's file printer
// and is accepted at once, so whatever the page prints lands in a PDF file
// (TALVEN_TEST_IMPRESSION).
import { test } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as pause } from 'node:timers/promises';

import { arreterProcessus, demarrerXvfb, PiloteWebKit, type SessionWebDriver } from './webdriver';

export const EXECUTABLE =
  process.env.TALVEN_EXECUTABLE ?? fileURLToPath(new URL('../../build/talven-atelier-essai', import.meta.url));

export interface OptionsBureau {
  /**
   * No USERPROFILE nor LOCALAPPDATA: a desktop user's HOME whose user-dirs.dirs
   * names "$HOME/Mes documents" as the documents folder.
   */
  maisonXdg?: boolean;
  /** More variables for the application (the test executable's TALVEN_TEST_* switches). */
  env?: Record<string, string>;
}

export type ReponseHote = { ok: true; valeur: string | null } | { ok: false; erreur: string };

export class AtelierBureau {
  session!: SessionWebDriver;
  private sansAutomatisation: ChildProcess | undefined;

  private constructor(
    readonly dossier: string,
    private readonly xvfb: ChildProcess,
    private pilote: PiloteWebKit,
    private readonly env: NodeJS.ProcessEnv,
  ) {}

  get localAppData(): string {
    return join(this.dossier, 'local');
  }

  get userProfile(): string {
    return join(this.dossier, 'profil');
  }

  get maison(): string {
    return join(this.dossier, 'maison');
  }

  /** The PDF the host's print operation writes in place of the print dialog. */
  get sortieImpression(): string {
    return join(this.dossier, 'impression.pdf');
  }

  private get traceOuvertures(): string {
    return join(this.dossier, 'ouvertures.txt');
  }

  static async demarrer(options: OptionsBureau = {}): Promise<AtelierBureau> {
    if (!existsSync(EXECUTABLE)) throw new Error(`Exécutable introuvable : ${EXECUTABLE} (lancez « make build »)`);
    const dossier = mkdtempSync(join(tmpdir(), 'talven-bureau-'));
    const binaires = join(dossier, 'bin');
    for (const d of ['local', 'profil', 'bin', 'maison/.config']) mkdirSync(join(dossier, d), { recursive: true });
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
      TALVEN_TEST_IMPRESSION: join(dossier, 'impression.pdf'),
      ...options.env,
    };
    delete env.WAYLAND_DISPLAY;
    if (options.maisonXdg) {
      const maison = join(dossier, 'maison');
      writeFileSync(join(maison, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Mes documents"\n');
      env.HOME = maison;
      for (const v of ['USERPROFILE', 'LOCALAPPDATA', 'XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME']) delete env[v];
    }
    let pilote: PiloteWebKit | undefined;
    try {
      pilote = await PiloteWebKit.demarrer(env);
      const atelier = new AtelierBureau(dossier, xvfb, pilote, env);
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

  /**
   * A crash: SIGKILL to the application and every WebKit process under it, with
   * no chance to flush anything; then a fresh driver and the application again
   * on the same data.
   */
  async tuerEtRelancer(): Promise<void> {
    const racine = this.pilote.pid;
    if (racine !== undefined) {
      for (const pid of descendants(racine)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
    }
    await this.pilote.arreter();
    this.pilote = await PiloteWebKit.demarrer(this.env);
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

  /**
   * Clicks, as a user would, the first element matching `selecteurCss` whose text
   * holds `texte` (or its first descendant matching `dedans`): the page tags it so
   * that WebDriver can find it by CSS.
   */
  async cliquerTexte(selecteurCss: string, texte: string, dedans?: string): Promise<void> {
    const marque = `e2e-${Date.now()}-${Math.random().toString(36).slice(2)}`;
    await this.attendre(
      `Array.from(document.querySelectorAll(${JSON.stringify(selecteurCss)})).some((e) => e.textContent.includes(${JSON.stringify(texte)}))`,
    );
    await this.session.executer(
      `const [selecteur, texte, marque, dedans] = arguments;
       const trouve = Array.from(document.querySelectorAll(selecteur)).find((e) => e.textContent.includes(texte));
       (dedans ? trouve.querySelector(dedans) : trouve).setAttribute('data-e2e', marque);`,
      [selecteurCss, texte, marque, dedans ?? null],
    );
    await this.session.cliquer(await this.session.trouver(`[data-e2e="${marque}"]`));
  }

  /**
   * Replaces a field's value and tells React, the way the browser does on typing
   * (WebDriver's keys would add to a value already there).
   */
  async remplirTestId(testId: string, valeur: string): Promise<void> {
    await this.attendreTestId(testId);
    await this.session.executer(
      `const [selecteur, valeur] = arguments;
       const champ = document.querySelector(selecteur);
       const proto = champ instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, 'value').set.call(champ, valeur);
       champ.dispatchEvent(new Event('input', { bubbles: true }));`,
      [AtelierBureau.selecteur(testId), valeur],
    );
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
    for (const [pid, p] of lireProcessus()) if (p.parent === parent && p.commande.startsWith('talven-atelier')) return pid;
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

  /**
   * Closes the WebDriver window and starts the application again on the same data,
   * without automation (WebKit ignores window.print() under WebDriver): `script`
   * runs in the page once it has loaded, playing the user's part.
   */
  async relancerSansAutomatisation(script: string): Promise<void> {
    await this.session.fermer();
    const fichier = join(this.dossier, 'pilote.js');
    writeFileSync(fichier, script);
    this.sansAutomatisation = spawn(EXECUTABLE, [], {
      env: { ...this.env, TALVEN_TEST_PILOTE: fichier },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
  }

  async arreter(): Promise<void> {
    await arreterProcessus(this.sansAutomatisation);
    await this.session?.fermer().catch(() => undefined);
    await this.pilote.arreter();
    await arreterProcessus(this.xvfb);
    rmSync(this.dossier, { recursive: true, force: true });
  }
}

/** One window for the whole spec file, started before its first test and stopped after its last; its tests run in order. */
export function atelierDuFichier(): () => AtelierBureau {
  test.describe.configure({ mode: 'serial' });
  let atelier: AtelierBureau | undefined;
  test.beforeAll(async () => {
    atelier = await AtelierBureau.demarrer();
  });
  test.afterAll(async () => {
    await atelier?.arreter();
  });
  return () => {
    if (!atelier) throw new Error('Fenêtre non démarrée.');
    return atelier;
  };
}

/** Script text: true once an element with this test id is in the page. */
export const presentTestId = (testId: string) => `document.querySelector('[data-testid="${testId}"]') !== null`;

/** Parent and command of every running process, read from /proc. */
function lireProcessus(): Map<number, { parent: number; commande: string }> {
  const processus = new Map<number, { parent: number; commande: string }>();
  for (const nom of readdirSync('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    try {
      // "pid (comm) state ppid …": the command may hold spaces, so read after its closing parenthesis.
      const stat = readFileSync(`/proc/${nom}/stat`, 'utf8');
      const fin = stat.lastIndexOf(')');
      processus.set(Number(nom), {
        parent: Number(stat.slice(fin + 2).split(' ')[1]),
        commande: stat.slice(stat.indexOf('(') + 1, fin),
      });
    } catch {
      // ended while listing
    }
  }
  return processus;
}

/** Every process below `racine`, deepest last. */
export function descendants(racine: number): number[] {
  const processus = lireProcessus();
  const resultat: number[] = [];
  const aVoir = [racine];
  while (aVoir.length) {
    const p = aVoir.shift()!;
    for (const [enfant, { parent }] of processus) if (parent === p) {
      resultat.push(enfant);
      aVoir.push(enfant);
    }
  }
  return resultat;
}
