// Page-side scripts of the backup benchmark, as text: the same code runs in
// Chromium (page.evaluate) and in the real window (WebDriver execute).

/** Writes n records spread over the five module tables straight into IndexedDB. */
export const SEMER = `
const [n, fini] = arguments;
const tables = ['reparations_atelier', 'appareils_reconditionnes', 'stock_pieces_smartphones', 'clients_fournisseurs_atl', 'caisse_reparation_atl'];
const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
ouverture.onerror = () => fini('erreur ' + ouverture.error);
ouverture.onsuccess = () => {
  const db = ouverture.result;
  const tx = db.transaction(tables, 'readwrite');
  for (let i = 0; i < n; i++) {
    const j = String(i).padStart(6, '0');
    tx.objectStore(tables[i % 5]).put({
      id: 'banc-' + j, op_uuid: 'op-' + j, version_enregistrement: 1,
      cree_le: '2026-01-15T08:00:00.000Z', modifie_le: '2026-01-15T08:00:00.000Z', est_exemple: false, est_formation: false,
      numero_fiche: 'REP-2026' + j.slice(-4), nom_client: 'Client ' + j, telephone: '+242 06 ' + j,
      marque: 'Samsung', modele: 'Galaxy A' + (i % 50), panne: 'Écran cassé, ne charge plus', statut: 'En cours',
      montant_total: 25000 + i, acompte: 5000, reste: 20000 + i, date_depot: '2026-01-15',
    });
  }
  tx.oncomplete = () => { db.close(); fini('ok'); };
  tx.onerror = () => fini('erreur ' + tx.error);
};`;

/**
 * Watches the page's thread (a 5 ms timer: its largest lateness is the longest
 * stall) and a message line (\`message\`, the settings screen's by default),
 * then clicks \`bouton\` (the backup dialog's submit by default; none when
 * the caller starts the action itself, as a file choice). Returns at once;
 * window.__mesureBanc holds the measure once the message contains \`attendu\`
 * (an operation can outlast one WebDriver request).
 */
export const MESURER = `
// WebDriver hands an omitted argument over as null, which a default would not replace.
const attendu = arguments[0];
const message = arguments[1] ?? 'message-parametres';
const bouton = arguments[2] === undefined || arguments[2] === null ? 'confirmer-sauvegarde' : arguments[2];
window.__mesureBanc = null;
const fini = (mesure) => { window.__mesureBanc = mesure; };
let dernier = performance.now();
let blocage = 0;
const horloge = setInterval(() => {
  const t = performance.now();
  blocage = Math.max(blocage, t - dernier - 5);
  dernier = t;
}, 5);
let tas = 0;
const memoire = setInterval(() => { tas = Math.max(tas, performance.memory ? performance.memory.usedJSHeapSize : 0); }, 50);
const t0 = performance.now();
const verifier = () => {
  const texte = document.querySelector('[data-testid="' + message + '"] .talven-alert-texte')?.textContent ?? '';
  const erreur = document.querySelector('[data-testid="erreur-sauvegarde"]')?.textContent ?? '';
  if (texte.includes(attendu) || erreur) {
    observateur.disconnect();
    clearInterval(horloge);
    clearInterval(memoire);
    fini({ ms: performance.now() - t0, blocageMs: blocage, tasMax: tas, message: texte || erreur });
  }
};
const observateur = new MutationObserver(verifier);
observateur.observe(document.body, { childList: true, subtree: true, characterData: true });
if (bouton) document.querySelector('[data-testid="' + bouton + '"]').click();`;
