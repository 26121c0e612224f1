// A small W3C WebDriver client over fetch, with the processes it needs: a private
// Xvfb display and WebKitWebDriver, both started here and stopped by `arreter()`.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as pause } from 'node:timers/promises';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export interface ElementWeb {
  [ELEMENT]: string;
}

async function portLibre(): Promise<number> {
  return new Promise((resolve, reject) => {
    const serveur = createServer();
    serveur.once('error', reject);
    serveur.listen(0, '127.0.0.1', () => {
      const adresse = serveur.address();
      const port = typeof adresse === 'object' && adresse ? adresse.port : 0;
      serveur.close(() => resolve(port));
    });
  });
}

function arreterProcessus(processus: ChildProcess | undefined): Promise<void> {
  if (!processus || processus.exitCode !== null || processus.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const minuterie = setTimeout(() => processus.kill('SIGKILL'), 5000);
    processus.once('exit', () => {
      clearTimeout(minuterie);
      resolve();
    });
    processus.kill('SIGTERM');
  });
}

/** Starts Xvfb on a display number of its own choosing (-displayfd). */
export async function demarrerXvfb(): Promise<{ affichage: string; processus: ChildProcess }> {
  const processus = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const sortie = processus.stdio[3] as NodeJS.ReadableStream;
  const numero = await new Promise<string>((resolve, reject) => {
    let texte = '';
    const minuterie = setTimeout(() => reject(new Error('Xvfb ne démarre pas')), 15_000);
    sortie.on('data', (morceau: Buffer) => {
      texte += morceau.toString();
      if (texte.includes('\n')) {
        clearTimeout(minuterie);
        resolve(texte.trim());
      }
    });
    processus.once('exit', (code) => reject(new Error(`Xvfb s'est arrêté (code ${code})`)));
  });
  return { affichage: `:${numero}`, processus };
}

export class ErreurWebDriver extends Error {}

/** One WebKitWebDriver process; sessions start the application it was told about. */
export class PiloteWebKit {
  private constructor(
    private readonly processus: ChildProcess,
    private readonly base: string,
  ) {}

  static async demarrer(env: NodeJS.ProcessEnv): Promise<PiloteWebKit> {
    const port = await portLibre();
    const processus = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env,
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const pilote = new PiloteWebKit(processus, `http://127.0.0.1:${port}`);
    for (let essai = 0; essai < 100; essai++) {
      try {
        const reponse = await fetch(`${pilote.base}/status`);
        if (reponse.ok) return pilote;
      } catch {
        // not listening yet
      }
      if (processus.exitCode !== null) break;
      await pause(100);
    }
    await arreterProcessus(processus);
    throw new ErreurWebDriver('WebKitWebDriver ne répond pas');
  }

  /** The driver's process id: the application it starts is its child. */
  get pid(): number | undefined {
    return this.processus.pid;
  }

  async requete(methode: string, chemin: string, corps?: unknown): Promise<unknown> {
    const reponse = await fetch(`${this.base}${chemin}`, {
      method: methode,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: corps === undefined ? undefined : JSON.stringify(corps),
      // A window that never comes up must fail the test, not hang it.
      signal: AbortSignal.timeout(90_000),
    });
    const texte = await reponse.text();
    const json = texte ? (JSON.parse(texte) as { value?: unknown }) : {};
    const valeur = json.value as { error?: string; message?: string } | undefined;
    if (!reponse.ok || (valeur && typeof valeur === 'object' && 'error' in valeur && valeur.error)) {
      throw new ErreurWebDriver(`${methode} ${chemin} : ${valeur?.error ?? reponse.status} ${valeur?.message ?? ''}`);
    }
    return json.value;
  }

  /** Starts the application (`binaire`, given `args`) and opens a session on its window. */
  async ouvrirSession(binaire: string, args: string[] = []): Promise<SessionWebDriver> {
    const valeur = (await this.requete('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: binaire, args } },
      },
    })) as { sessionId: string };
    return new SessionWebDriver(this, valeur.sessionId);
  }

  arreter(): Promise<void> {
    return arreterProcessus(this.processus);
  }
}

export class SessionWebDriver {
  constructor(
    private readonly pilote: PiloteWebKit,
    readonly id: string,
  ) {}

  private requete(methode: string, chemin: string, corps?: unknown): Promise<unknown> {
    return this.pilote.requete(methode, `/session/${this.id}${chemin}`, corps);
  }

  executer<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.requete('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  /** `script` ends by calling arguments[arguments.length - 1] with the result. */
  executerAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.requete('POST', '/execute/async', { script, args }) as Promise<T>;
  }

  adresse(): Promise<string> {
    return this.requete('GET', '/url') as Promise<string>;
  }

  titre(): Promise<string> {
    return this.requete('GET', '/title') as Promise<string>;
  }

  definirDelaiScripts(ms: number): Promise<unknown> {
    return this.requete('POST', '/timeouts', { script: ms });
  }

  trouver(selecteurCss: string): Promise<ElementWeb> {
    return this.requete('POST', '/element', { using: 'css selector', value: selecteurCss }) as Promise<ElementWeb>;
  }

  async cliquer(element: ElementWeb): Promise<void> {
    await this.requete('POST', `/element/${element[ELEMENT]}/click`, {});
  }

  async saisir(element: ElementWeb, texte: string): Promise<void> {
    await this.requete('POST', `/element/${element[ELEMENT]}/value`, { text: texte });
  }

  async texte(element: ElementWeb): Promise<string> {
    return (await this.requete('GET', `/element/${element[ELEMENT]}/text`)) as string;
  }

  tailleFenetre(): Promise<{ width: number; height: number }> {
    return this.requete('GET', '/window/rect') as Promise<{ width: number; height: number }>;
  }

  async redimensionner(width: number, height: number): Promise<void> {
    await this.requete('POST', '/window/rect', { width, height });
  }

  async fermer(): Promise<void> {
    await this.requete('DELETE', '');
  }
}

export { arreterProcessus };
