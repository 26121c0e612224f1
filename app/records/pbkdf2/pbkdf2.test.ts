import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DemandePbkdf2, ReponsePbkdf2 } from './pbkdf2.worker';

const octets = (t: string) => new TextEncoder().encode(t);
const hex = (o: Uint8Array) => Buffer.from(o).toString('hex');

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.resetModules();
});

// Sizes that take other branches of the C code: a secret longer than a block
// (hashed first), a salt spanning blocks, several output blocks, UTF-8.
const CAS = [
  { nom: 'RFC 7914 first vector', secret: 'passwd', sel: 'salt', iterations: 1, longueur: 64 },
  { nom: 'RFC 7914 second vector', secret: 'Password', sel: 'NaCl', iterations: 80000, longueur: 64 },
  { nom: 'secret of 100 bytes', secret: 'x'.repeat(100), sel: 'sel', iterations: 10, longueur: 32 },
  { nom: 'secret of exactly 64 bytes', secret: 'k'.repeat(64), sel: 'sel', iterations: 2, longueur: 32 },
  { nom: 'salt of 70 bytes, 100-byte output', secret: 'é€', sel: 'z'.repeat(70), iterations: 3, longueur: 100 },
  { nom: 'empty secret', secret: '', sel: 'sel', iterations: 5, longueur: 32 },
  { nom: 'iterations across several slices', secret: '123456', sel: '0123456789abcdef', iterations: 2048 * 3 + 7, longueur: 32 },
];

/**
 * The module is built twice and the page keeps the build its engine runs
 * faster: here (V8) the vector one, or the scalar one where the engine lacks
 * vector instructions.
 */
const BUILDS = [
  { build: 'vector build', simd: true },
  { build: 'scalar build, no vector instructions', simd: false },
] as const;

async function moteurAvec(simd: boolean) {
  const validate = WebAssembly.validate.bind(WebAssembly);
  vi.spyOn(WebAssembly, 'validate').mockImplementation((o) => (simd ? validate(o) : false));
  const m = await import('./moteur');
  const nom = await m.moteurPbkdf2();
  return { ...m, nom };
}

describe('build for the engine, from its stack traces alone', () => {
  it.each([
    { moteur: 'V8', pile: 'Error\n    at chargerMoteur (talven://app/assets/index.js:1:2)\n    at async x (talven://app/assets/index.js:3:4)', build: 'vectoriel' },
    { moteur: 'JavaScriptCore', pile: 'chargerMoteur@talven://app/assets/index.js:1:2\nx@talven://app/assets/index.js:3:4', build: 'scalaire' },
    { moteur: 'SpiderMonkey', pile: 'chargerMoteur@http://192.0.2.1/assets/index.js:1:2\n', build: 'scalaire' },
    { moteur: 'no stack at all', pile: '', build: 'scalaire' },
  ])('$moteur → $build', async ({ pile, build }) => {
    const { buildPourMoteur } = await import('./moteur');
    expect(buildPourMoteur(pile)).toBe(build);
  });

  it('does not read the clock', async () => {
    const horloge = vi.spyOn(performance, 'now');
    await moteurAvec(true);
    expect(horloge).not.toHaveBeenCalled();
  });
});

describe.each(BUILDS)('pbkdf2Sha256, $build', ({ simd }) => {
  it('is the build chosen', async () => {
    const { nom } = await moteurAvec(simd);
    expect(nom).toBe(simd ? 'vectoriel' : 'scalaire');
  });

  it.each(CAS)('$nom: agrees with OpenSSL', async ({ secret, sel, iterations, longueur }) => {
    const { pbkdf2Sha256 } = await moteurAvec(simd);
    const attendu = pbkdf2Sync(secret, sel, iterations, longueur, 'sha256').toString('hex');
    expect(hex(await pbkdf2Sha256(octets(secret), octets(sel), iterations, longueur))).toBe(attendu);
  });
});

describe('pbkdf2Sha256Script', () => {
  it.each(CAS)('$nom: agrees with OpenSSL', async ({ secret, sel, iterations, longueur }) => {
    const { pbkdf2Sha256Script } = await import('./moteur');
    expect(hex(pbkdf2Sha256Script(octets(secret), octets(sel), iterations, longueur))).toBe(pbkdf2Sync(secret, sel, iterations, longueur, 'sha256').toString('hex'));
  });
});

describe('pbkdf2Sha256', () => {
  it('falls back to the script library where WebAssembly is missing', async () => {
    vi.stubGlobal('WebAssembly', undefined);
    const { pbkdf2Sha256: sansWasm } = await import('.');
    expect(hex(await sansWasm(octets('123456'), octets('sel'), 1000, 32))).toBe(pbkdf2Sync('123456', 'sel', 1000, 32, 'sha256').toString('hex'));
  });
});

/**
 * A stand-in for the browser's Worker that answers from the same engine on
 * this thread; `enPanne` makes the next workers fail to start.
 */
function installerFauxWorkers(options: { enPanne?: boolean } = {}) {
  const crees: FauxWorker[] = [];
  class FauxWorker {
    onmessage: ((e: MessageEvent<ReponsePbkdf2>) => void) | null = null;
    onerror: ((e: ErrorEvent) => void) | null = null;
    onmessageerror: (() => void) | null = null;
    termine = false;
    recus: DemandePbkdf2[] = [];
    constructor() {
      crees.push(this);
    }
    postMessage(d: DemandePbkdf2) {
      this.recus.push(d);
      setTimeout(async () => {
        if (this.termine) return;
        if (options.enPanne) return this.onerror?.({ message: 'script introuvable' } as ErrorEvent);
        const { pbkdf2Sha256 } = await import('./moteur');
        const r: ReponsePbkdf2 = d.type === 'deriver' ? { id: d.id, octets: await pbkdf2Sha256(d.secret, d.sel, d.iterations, d.octets) } : { id: d.id };
        this.onmessage?.({ data: r } as MessageEvent<ReponsePbkdf2>);
      });
    }
    terminate() {
      this.termine = true;
    }
  }
  vi.stubGlobal('Worker', FauxWorker);
  return crees;
}

describe('pbkdf2Sha256EnArrierePlan', () => {
  const attendu = (secret: string) => pbkdf2Sync(secret, 'sel', 100, 32, 'sha256').toString('hex');

  it('reuses the workers made ahead, one per derivation in flight', async () => {
    const crees = installerFauxWorkers();
    const { pbkdf2Sha256EnArrierePlan, prechaufferPbkdf2 } = await import('.');
    await prechaufferPbkdf2(2);
    expect(crees).toHaveLength(2);
    expect(crees.every((w) => w.recus.some((d) => d.type === 'prechauffer'))).toBe(true);

    const secrets = ['111111', '222222', '333333'];
    const resultats = await Promise.all(secrets.map((s) => pbkdf2Sha256EnArrierePlan(octets(s), octets('sel'), 100, 32)));
    expect(resultats.map(hex)).toEqual(secrets.map(attendu));
    // Two warm workers and one made for the burst; each ran one derivation.
    expect(crees).toHaveLength(3);
    expect(crees.map((w) => w.recus.filter((d) => d.type === 'deriver').length)).toEqual([1, 1, 1]);

    // All three are kept idle (fewer than the cap) and serve the next ones.
    await pbkdf2Sha256EnArrierePlan(octets('444444'), octets('sel'), 100, 32);
    await prechaufferPbkdf2(3);
    expect(crees).toHaveLength(3);
    expect(crees.some((w) => w.termine)).toBe(false);
  });

  it('leaves the caller’s secret as it was', async () => {
    installerFauxWorkers();
    const { pbkdf2Sha256EnArrierePlan } = await import('.');
    const secret = octets('123456');
    expect(hex(await pbkdf2Sha256EnArrierePlan(secret, octets('sel'), 100, 32))).toBe(attendu('123456'));
    expect(new TextDecoder().decode(secret)).toBe('123456');
  });

  it('ends a worker that fails and derives on this thread instead', async () => {
    const crees = installerFauxWorkers({ enPanne: true });
    const { pbkdf2Sha256EnArrierePlan, prechaufferPbkdf2 } = await import('.');
    await prechaufferPbkdf2();
    expect(hex(await pbkdf2Sha256EnArrierePlan(octets('123456'), octets('sel'), 100, 32))).toBe(attendu('123456'));
    expect(crees.length).toBeGreaterThan(0);
    expect(crees.every((w) => w.termine)).toBe(true);
  });

  it('keeps no more idle workers than the cap after a burst', async () => {
    const crees = installerFauxWorkers();
    const { pbkdf2Sha256EnArrierePlan, TRAVAILLEURS_LIBRES_MAX } = await import('.');
    const n = TRAVAILLEURS_LIBRES_MAX + 2;
    await Promise.all(Array.from({ length: n }, (_, i) => pbkdf2Sha256EnArrierePlan(octets(String(i)), octets('sel'), 10, 32)));
    expect(crees).toHaveLength(n);
    expect(crees.filter((w) => w.termine)).toHaveLength(2);
  });
});
