// Bench page: the measurements run here, in whichever engine opened it; lancer.mjs drives them.
import {
  abonnerCopie,
  appliquerCalculs,
  ecrivainLocal,
  fusionnerProfil,
  moduleParId,
  ouvrirBase,
  restaurerDonnees,
  type ValeursFiche,
} from '../../../app/records';
import { enregistrerOctets, texteEnBase64 } from '../../../app/host';
import { construireDocumentListe, genererPdf, type FicheDocument } from '../../../app/documents';
import { contenuCsv } from '../../../app/documents/csvExport';
import { importerCsv } from '../../../app/documents/csvImport';

const MODULE = moduleParId('module1')!;
const PROFIL = fusionnerProfil({});
const MODELES = ['Samsung Galaxy A55', 'iPhone 13 Pro', 'Tecno Spark 20', 'Infinix Hot 40i', 'Redmi Note 13'];
const NOMS = ['Didier Loubaki', 'Aïcha Mabiala', 'Grâce Okemba', 'Josué Nkounkou', 'Régine Tsiba'];

/** n repair tickets with every column filled, totals worked out as the screen does. */
function fiches(n: number): FicheDocument[] {
  return Array.from({ length: n }, (_, i) => {
    const fiche: ValeursFiche = {
      id: `banc-${i}`,
      numero_fiche: `REP-2026-${String(i).padStart(5, '0')}`,
      date_depot: `${String((i % 28) + 1).padStart(2, '0')}/11/2026`,
      date_retrait_prevue: `${String((i % 28) + 1).padStart(2, '0')}/12/2026`,
      nom_client: `${NOMS[i % NOMS.length]} ${i}`,
      modele_appareil: MODELES[i % MODELES.length],
      type_intervention: 'Remplacement écran OLED / LCD',
      imei_serie: `35${String(i).padStart(13, '0')}`,
      quantite: 1 + (i % 3),
      prix_unitaire: 12500 + (i % 7) * 2500,
      montant_verse: (i % 4) * 5000,
      mode_paiement: 'Espèces atelier',
      statut: 'Diagnostic en cours',
      etat_reception: i % 5 === 0 ? 'Code verrou remis; SIM retirée' : '',
    };
    return appliquerCalculs(MODULE, fiche) as FicheDocument;
  });
}

/**
 * Runs `action` while a zero-delay timer chain runs on this thread and returns
 * the longest gap between two of its turns: the longest task the action left on
 * the main thread (WebKit has no Long Tasks API). Browsers hold chained timers
 * to 4 ms, so a gap never reads below that.
 */
async function avecSonde<T>(action: () => Promise<T>): Promise<{ resultat: T; plusLongueTacheMs: number }> {
  let dernier = performance.now();
  let plusLongue = 0;
  let actif = true;
  const tour = () => {
    const t = performance.now();
    plusLongue = Math.max(plusLongue, t - dernier);
    dernier = t;
    if (actif) setTimeout(tour, 0);
  };
  setTimeout(tour, 0);
  const resultat = await action();
  actif = false;
  return { resultat, plusLongueTacheMs: plusLongue };
}

/**
 * Model building, PDF in the worker and the save as "Exporter PDF" makes it:
 * pieces to the host in the window, a Blob download in a plain browser.
 */
async function pdfListe(n: number) {
  const lot = fiches(n);
  const t0 = performance.now();
  const parties = { modeleMs: 0, base64Ms: 0 };
  const { resultat, plusLongueTacheMs } = await avecSonde(async () => {
    let t = performance.now();
    const modele = construireDocumentListe({ module: MODULE, profil: PROFIL }, lot, `État — ${MODULE.nom}`, 'landscape');
    parties.modeleMs = performance.now() - t;
    // With a progress callback, as the module screen's export asks: the worker reports as it draws.
    const octets = await genererPdf(modele, () => undefined);
    t = performance.now();
    const r = await enregistrerOctets(`banc-liste-${n}.pdf`, 'application/pdf', octets);
    if (!r.ok) throw new Error(r.message);
    parties.base64Ms = performance.now() - t;
    return octets;
  });
  return { ms: performance.now() - t0, octets: resultat.length, plusLongueTacheMs, ...parties };
}

function mediane(valeurs: number[]): number {
  const s = [...valeurs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function mesurerPdf(tours: number) {
  // The first PDF loads the engine and its fonts into the worker.
  const premier = await pdfListe(300);
  const r300 = [];
  const r2000 = [];
  for (let i = 0; i < tours; i++) r300.push(await pdfListe(300));
  for (let i = 0; i < tours; i++) r2000.push(await pdfListe(2000));
  return {
    premier300Ms: premier.ms,
    liste300Ms: mediane(r300.map((r) => r.ms)),
    liste2000Ms: mediane(r2000.map((r) => r.ms)),
    octets2000: r2000[0].octets,
    plusLongueTache2000Ms: Math.max(...r2000.map((r) => r.plusLongueTacheMs)),
    modele2000Ms: mediane(r2000.map((r) => r.modeleMs)),
    base64_2000Ms: mediane(r2000.map((r) => r.base64Ms)),
  };
}

async function mesurerCsv(n: number) {
  const lot = fiches(n);
  let t0 = performance.now();
  const texte = contenuCsv(MODULE, lot);
  texteEnBase64(texte);
  const exportMs = performance.now() - t0;

  // Reading and record building alone, then the real writes into a store of its own.
  const enMemoire = { ecrire: async () => ({ ok: true as const }), supprimer: async () => ({ ok: true as const }) };
  t0 = performance.now();
  const lu = await importerCsv(MODULE, new Blob([texte]), { peutEcrire: true, ecrivain: enMemoire as never });
  const lectureMs = performance.now() - t0;

  ouvrirBase(`banc-documents-${Date.now()}`);
  t0 = performance.now();
  const ecrit = await importerCsv(MODULE, new Blob([texte]), { peutEcrire: true, ecrivain: ecrivainLocal('banc', false) });
  const importMs = performance.now() - t0;
  return { fiches: n, octets: new TextEncoder().encode(texte).length, exportMs, lectureMs, lues: lu.importees, importMs, ecrites: ecrit.importees };
}

const tasMo = () => ((performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? NaN) / 1024 / 1024;

/**
 * The shop's case (with `ligneParLigne`, the way lines were written before lots): `lignes` CSV lines into a module already holding `existantes`
 * records, while a kept copy of the table follows the store as the open module
 * screen's does. Time, longest main-thread task, JS heap (Chromium) before,
 * at its peak and after.
 */
async function mesurerCsvDansModule(existantes: number, lignes: number, ligneParLigne = false) {
  ouvrirBase(`banc-documents-module-${Date.now()}`);
  const maintenant = '2026-01-15T08:00:00.000Z';
  const stock = fiches(existantes).map((f, i) => ({
    ...f,
    op_uuid: `op-${i}`,
    version_enregistrement: 1,
    cree_le: maintenant,
    modifie_le: maintenant,
    est_exemple: false,
    est_formation: false,
  }));
  await restaurerDonnees({ [MODULE.table]: stock }, 'banc');
  const texte = contenuCsv(MODULE, fiches(lignes));
  let fin: () => void = () => undefined;
  const complete = new Promise<void>((ok) => (fin = ok));
  const arret = abonnerCopie(MODULE.table, false, (etat) => etat.complete && fin());
  await complete;
  const tasAvant = tasMo();
  let tasPic = tasAvant;
  const sondeTas = setInterval(() => (tasPic = Math.max(tasPic, tasMo())), 100);
  const t0 = performance.now();
  const local = ecrivainLocal('banc', false);
  // Without its group save the writer is called line by line: one transaction and one change event per line.
  const ecrivain = ligneParLigne ? { ecrire: local.ecrire, supprimer: local.supprimer } : local;
  const { resultat, plusLongueTacheMs } = await avecSonde(() => importerCsv(MODULE, new Blob([texte]), { peutEcrire: true, ecrivain }));
  const ms = performance.now() - t0;
  clearInterval(sondeTas);
  arret();
  return { existantes, lignes, ms, plusLongueTacheMs, ecrites: resultat.importees, tasAvantMo: tasAvant, tasPicMo: tasPic, tasApresMo: tasMo() };
}

declare global {
  interface Window {
    bancDocuments: { mesurerPdf: typeof mesurerPdf; mesurerCsv: typeof mesurerCsv; mesurerCsvDansModule: typeof mesurerCsvDansModule };
  }
}

window.bancDocuments = { mesurerPdf, mesurerCsv, mesurerCsvDansModule };
document.title = 'pret';
