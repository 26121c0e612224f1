// Bench page: measurements run in the browser, driven by lancer.mjs.
import {
  HASH_INITIAL,
  pbkdf2Sha256,
  pbkdf2Sha256Script,
  prechaufferPbkdf2,
  moteurPbkdf2,
  enregistrerFiche,
  empreinteSha256,
  fermerBase,
  nouvelUuid,
  ouvrirBase,
  texteChaine,
  verifierJournal,
  type EntreeJournal,
} from '../../app/records';
import { table } from '../../app/records/stockage/base';
import { deriverEmpreinte, deriverEmpreinteSansWebCrypto, genererSel, hexVersOctets, octetsVersHex } from '../../app/access';

/** A valid chain of n entries, written in bulk (appending one by one would take minutes). */
async function remplirJournal(n: number): Promise<void> {
  const debut = Date.parse('2020-01-01T00:00:00.000Z');
  let precedent = HASH_INITIAL;
  const lot: EntreeJournal[] = [];
  for (let i = 0; i < n; i++) {
    const e: EntreeJournal = {
      id: nouvelUuid(),
      horodatage: new Date(debut + i).toISOString(),
      utilisateur: 'banc',
      action: 'CREATION',
      cible: `reparations_atelier:${i}`,
      details: 'version=1',
      hash_precedent: precedent,
      hash_courant: '',
    };
    e.hash_courant = empreinteSha256(texteChaine(e));
    precedent = e.hash_courant;
    lot.push(e);
    if (lot.length === 10_000) await table<EntreeJournal>('journal').bulkAdd(lot.splice(0));
  }
  if (lot.length) await table<EntreeJournal>('journal').bulkAdd(lot);
}

const centile = (valeurs: number[], p: number) => {
  const tri = [...valeurs].sort((a, b) => a - b);
  return tri[Math.min(tri.length - 1, Math.ceil((p / 100) * tri.length) - 1)];
};

/**
 * p50/p95 save latency at each journal size. Rounds alternate between the
 * databases so that both see the same machine load.
 */
async function latencesEnregistrement(tailles: number[], mesuresParTour: number, tours: number) {
  const noms = tailles.map(() => `banc-${nouvelUuid()}`);
  for (const [i, nom] of noms.entries()) {
    ouvrirBase(nom);
    await remplirJournal(tailles[i]);
  }
  const durees = tailles.map(() => [] as number[]);
  for (let tour = 0; tour < tours; tour++) {
    for (const [i, nom] of noms.entries()) {
      ouvrirBase(nom);
      for (let k = 0; k < 5; k++) await enregistrerFiche('reparations_atelier', { nom_client: `Chauffe ${k}` }, 'banc');
      for (let k = 0; k < mesuresParTour; k++) {
        const t0 = performance.now();
        await enregistrerFiche('reparations_atelier', { nom_client: `Client ${k}`, quantite: 1, prix_unitaire: 1000 }, 'banc');
        durees[i].push(performance.now() - t0);
      }
    }
  }
  fermerBase();
  return durees.map((d) => ({ p50: centile(d, 50), p95: centile(d, 95) }));
}

async function dureeVerification(entrees: number) {
  ouvrirBase(`banc-${nouvelUuid()}`);
  await remplirJournal(entrees);
  const essais: number[] = [];
  const lectures: number[] = [];
  let resultat = await verifierJournal();
  for (let i = 0; i < 6; i++) {
    let t0 = performance.now();
    resultat = await verifierJournal();
    essais.push(performance.now() - t0);
    // A raw read of the same entries by primary key: the floor the check is held against.
    t0 = performance.now();
    await table<EntreeJournal>('journal').toArray();
    lectures.push(performance.now() - t0);
  }
  fermerBase();
  return { ms: centile(essais, 50), lectureMs: centile(lectures, 50), resultat };
}

/**
 * PBKDF2 times: WebCrypto; the library path as a page calls it (worker), first
 * cold, then with workers made ahead; the WebAssembly engine called on this
 * thread; the script library; four library digests at once (a first access).
 * Medians over rounds that interleave the paths, so all see the same load.
 */
async function dureesPbkdf2(iterations: number, essais: number) {
  const selHex = genererSel();
  const sel = hexVersOctets(selHex);
  const secret = '123456';
  const octets = new TextEncoder().encode(secret);
  const webCrypto = typeof globalThis.crypto?.subtle?.deriveBits === 'function';
  const empreintes = new Set<string>();
  const mesurer = async (temps: number[], f: () => Promise<string | string[]>) => {
    const t0 = performance.now();
    const r = await f();
    temps.push(performance.now() - t0);
    for (const e of Array.isArray(r) ? r : [r]) empreintes.add(e);
  };
  const temps = { webCrypto: [] as number[], froid: [] as number[], repli: [] as number[], direct: [] as number[], script: [] as number[], quatre: [] as number[] };
  await mesurer(temps.froid, () => deriverEmpreinteSansWebCrypto(secret, selHex, iterations));
  const t0 = performance.now();
  const moteursWorkers = await prechaufferPbkdf2(4);
  const prechauffageMs = performance.now() - t0;
  for (let i = 0; i < essais; i++) {
    if (webCrypto) await mesurer(temps.webCrypto, () => deriverEmpreinte(secret, selHex, iterations));
    await mesurer(temps.repli, () => deriverEmpreinteSansWebCrypto(secret, selHex, iterations));
    await mesurer(temps.direct, async () => octetsVersHex(await pbkdf2Sha256(octets, sel, iterations, 32)));
    await mesurer(temps.script, async () => octetsVersHex(pbkdf2Sha256Script(octets, sel, iterations, 32)));
    await mesurer(temps.quatre, () => Promise.all([0, 1, 2, 3].map(() => deriverEmpreinteSansWebCrypto(secret, selHex, iterations))));
  }
  const ms = (t: number[]) => (t.length ? centile(t, 50) : null);
  return {
    webCryptoMs: ms(temps.webCrypto),
    froidMs: ms(temps.froid),
    prechauffageMs,
    repliMs: ms(temps.repli),
    directMs: ms(temps.direct),
    scriptMs: ms(temps.script),
    quatreMs: ms(temps.quatre),
    moteur: await moteurPbkdf2(),
    moteursWorkers,
    memeEmpreinte: empreintes.size === 1,
    // Each round's pair, taken one after the other: a goal "in every round" is read here, not on the medians.
    tours: temps.repli.map((repliMs, i) => ({ webCryptoMs: temps.webCrypto[i] ?? null, repliMs })),
  };
}

Object.assign(window, { latencesEnregistrement, dureeVerification, dureesPbkdf2 });
document.title = 'pret';
