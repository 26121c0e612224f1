// Bench page: mounts the module screen alone over a store seeded with N
// generated records. Parameters: ?n=50000&module=module1&role=proprietaire&theme=clair
import { createRoot } from 'react-dom/client';
import { droitsDuRole } from '../../../app/access';
import { NOM_BASE, PROFIL_PAR_DEFAUT, listerFiches, moduleParId, ouvrirBase } from '../../../app/records';
import { VisionneuseA4 } from '../../../app/documents/ecrans';
import { EcranModule } from '../../../app/workspace/module';
import { genererFiches } from './generer';
import './page.css';

declare global {
  interface Window {
    __banc?: { pret: boolean; seme: number; ouvertMs?: number };
  }
}

const p = new URLSearchParams(location.search);
const n = Number(p.get('n') ?? '0');
const module = moduleParId(p.get('module') ?? 'module1');
document.documentElement.dataset.theme = p.get('theme') === 'sombre' ? 'sombre' : 'clair';

/** Bulk-writes generated records into the module table with the raw IndexedDB API. */
async function semer(): Promise<number> {
  ouvrirBase();
  const deja = await listerFiches(module.table);
  if (deja.length >= n) return deja.length;
  const fiches = genererFiches(module, n - deja.length);
  const db = await new Promise<IDBDatabase>((ok, ko) => {
    const r = indexedDB.open(NOM_BASE);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  await new Promise<void>((ok, ko) => {
    const tx = db.transaction(module.table, 'readwrite');
    const t = tx.objectStore(module.table);
    for (const f of fiches) t.put(f);
    tx.oncomplete = () => ok();
    tx.onerror = () => ko(tx.error);
  });
  db.close();
  return deja.length + fiches.length;
}

// Pieces of the opening, timed separately by the bench script.
(window as unknown as { __etapes: unknown }).__etapes = async () => {
  const t0 = performance.now();
  const fiches = await listerFiches(module.table);
  const t1 = performance.now();
  const { filtrerFiches, trierFiches } = await import('../../../app/records/liste');
  const triees = trierFiches(module, fiches, module.triDefaut.colonne, module.triDefaut.sens);
  const t2 = performance.now();
  filtrerFiches(module, triees, 'massamba', 'TOUS');
  const t3 = performance.now();
  filtrerFiches(module, triees, 'massamb', 'TOUS');
  const t4 = performance.now();
  return { lecture: t1 - t0, tri: t2 - t1, premiereRecherche: t3 - t2, rechercheSuivante: t4 - t3 };
};

void semer().then((seme) => {
  window.__banc = { pret: false, seme };
  if (p.get('monter') === '0') return;
  const debut = performance.now();
  createRoot(document.getElementById('root')!).render(
    <main className="banc-principal">
      <EcranModule
        config={module}
        utilisateur="banc"
        role={droitsDuRole(p.get('role') ?? 'proprietaire')}
        devise="FCFA"
        structure={{ ...PROFIL_PAR_DEFAUT }}
        modeFormation={false}
        Visionneuse={VisionneuseA4}
      />
    </main>,
  );
  const attendre = () => {
    if (document.querySelector('[data-testid^="liste-"] tbody tr') || document.querySelector('.talven-liste-vide')) {
      window.__banc = { pret: true, seme, ouvertMs: performance.now() - debut };
    } else requestAnimationFrame(attendre);
  };
  requestAnimationFrame(attendre);
});

