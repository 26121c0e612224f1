// Page-side scripts of the shop-scale benchmark, as text: the same code runs in
// Chromium (page.evaluate) and in the real window (WebDriver execute). Timed
// scripts start at once and leave their result in window.__mesureBanc, read by
// polling (a measure can outlast one WebDriver request).

/** [nom de table, enregistrements, fini]: raw puts in one transaction; drops the counts row (a store from before it). */
export const ECRIRE = `
const [nomTable, enregistrements, fini] = arguments;
const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
ouverture.onerror = () => fini('erreur ' + ouverture.error);
ouverture.onsuccess = () => {
  const db = ouverture.result;
  const tx = db.transaction([nomTable, 'meta'], 'readwrite');
  const t = tx.objectStore(nomTable);
  for (const e of enregistrements) t.put(e);
  // Written around the store: its counts and the cash book's sums are rebuilt from the tables.
  tx.objectStore('meta').delete('comptes_fiches');
  tx.objectStore('meta').delete('cumuls_caisse');
  tx.oncomplete = () => { db.close(); fini('ok'); };
  tx.onerror = () => fini('erreur ' + tx.error);
};`;

/** [fini]: the newest journal entry by horodatage, to chain the seeded entries after it. */
export const DERNIERE_ENTREE = `
const [fini] = arguments;
const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
ouverture.onsuccess = () => {
  const db = ouverture.result;
  const r = db.transaction('journal').objectStore('journal').index('horodatage').openCursor(null, 'prev');
  r.onsuccess = () => { const e = r.result ? r.result.value : null; db.close(); fini(e); };
  r.onerror = () => fini(null);
};`;

/** [fini]: raw primary-key read of the whole journal in lots of 5000, one transaction per lot. */
export const LECTURE_BRUTE_JOURNAL = `
const [fini] = arguments;
const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
ouverture.onsuccess = () => {
  const db = ouverture.result;
  const t0 = performance.now();
  let total = 0;
  const lot = (apres) => {
    const store = db.transaction('journal').objectStore('journal');
    const r = store.getAll(apres === undefined ? null : IDBKeyRange.lowerBound(apres, true), 5000);
    r.onsuccess = () => {
      const entrees = r.result;
      total += entrees.length;
      if (entrees.length === 5000) lot(entrees[entrees.length - 1].id);
      else { db.close(); fini({ ms: performance.now() - t0, total }); }
    };
  };
  lot(undefined);
};`;

export const ATTENTE = `
window.__mesureBanc = null;
const t0 = performance.now();
// Looked at once at the start, then at each frame: a second wait for what the
// same frame already shows ends at once, not one frame later.
const attendre = (condition, suite) => {
  const tour = () => {
    let v;
    try { v = condition(); } catch { v = false; }
    if (v) suite(v); else if (performance.now() - t0 > 120000) window.__mesureBanc = { erreur: 'délai', ...etat };
    else requestAnimationFrame(tour);
  };
  tour();
};
// Painted: the frame after the one that showed it.
const apresImage = (f) => requestAnimationFrame(() => setTimeout(f, 0));
const etat = {};
const q = (s) => document.querySelector(s);
const poser = (champ, valeur) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, valeur);
  champ.dispatchEvent(new Event('input', { bubbles: true }));
};`;

/** [pin]: unlock → dashboard on screen → its counts shown. */
export const MESURER_DEVERROUILLAGE = `
const [pin] = arguments;
${ATTENTE}
poser(q('[data-testid="login-pin"]'), pin);
setTimeout(() => {
  const depart = performance.now();
  window.__deverrouilleA = depart;
  q('[data-testid="bouton-deverrouiller"]').click();
  attendre(() => q('[data-testid="accueil"]'), () => {
    etat.accueilMs = performance.now() - depart;
    attendre(() => { const t = q('[data-testid="kpi-total-fiches"]')?.textContent; return t && t !== '…' ? t : false; }, (texte) => {
      etat.comptesVusMs = performance.now() - depart;
      apresImage(() => {
        etat.comptesMs = performance.now() - depart;
        window.__mesureBanc = { ...etat, texte };
      });
    });
  });
}, 50);`;

/** [testId de navigation, id du module, nombre attendu]: click → first rows painted → whole list ready. */
export const MESURER_OUVERTURE = `
const [nav, moduleId, n] = arguments;
${ATTENTE}
const depart = performance.now();
q('[data-testid="' + nav + '"]').click();
attendre(() => q('[data-testid="liste-' + moduleId + '"] tbody tr'), () => apresImage(() => {
  etat.premieresMs = performance.now() - depart;
  attendre(() => (q('.talven-module-compte')?.textContent ?? '').startsWith(n + ' '), () => apresImage(() => {
    etat.completMs = performance.now() - depart;
    window.__mesureBanc = etat;
  }));
}));`;

/** [testId]: click a navigation item and wait for the dashboard. */
export const ALLER = `
const [nav, cible] = arguments;
${ATTENTE}
q('[data-testid="' + nav + '"]').click();
attendre(() => q('[data-testid="' + cible + '"]'), () => apresImage(() => { window.__mesureBanc = { ms: performance.now() - t0 }; }));`;

/** Journal check: click → the button busy, then free again with the result line shown. */
export const MESURER_VERIFICATION = `
${ATTENTE}
const bouton = q('[data-testid="btn-verifier-journal"]');
let occupe = false;
let fini = false;
new MutationObserver((_, obs) => {
  if (bouton.disabled) occupe = true;
  else if (occupe) { fini = true; obs.disconnect(); }
}).observe(bouton, { attributes: true, attributeFilter: ['disabled'] });
const depart = performance.now();
bouton.click();
attendre(() => fini && q('[data-testid="resultat-journal"]')?.textContent, (texte) => { window.__mesureBanc = { ms: performance.now() - depart, texte }; });`;

/**
 * Keystroke timing on the search field, for every key, narrowing or not: from
 * the key event's own time stamp (so a key that waited behind other work on
 * the page's thread counts its wait) to the frame painted once the field shows
 * the key and the list has caught up with it (the count line no longer busy).
 * The former measure started in the listener and stopped only when the count
 * changed: keys that kept the count (the first letters match every record)
 * went unmeasured, and so did the time a key waited for the thread.
 */
export const ECOUTER_FRAPPES = `
const saisie = document.querySelector('[data-testid^="recherche-"]');
const compte = document.querySelector('.talven-module-compte');
window.__frappes = [];
let courante = null;
const verifier = () => {
  const c = courante;
  if (!c || c.fin || !c.saisie || compte.getAttribute('aria-busy') === 'true') return;
  c.fin = true;
  c.compteChange = compte.textContent !== c.avant;
  requestAnimationFrame(() => setTimeout(() => { c.liste = performance.now() - c.t0; }, 0));
};
saisie.addEventListener('keydown', (e) => {
  const t0 = e.timeStamp > 0 && e.timeStamp <= performance.now() ? e.timeStamp : performance.now();
  courante = { t0, avant: compte.textContent, saisie: false };
  window.__frappes.push(courante);
  const tour = () => { verifier(); if (courante && !courante.fin) requestAnimationFrame(tour); };
  requestAnimationFrame(tour);
}, true);
// After the whole event: the page's own input handler renders at its end.
saisie.addEventListener('input', () => { if (courante) { courante.saisie = true; setTimeout(verifier, 0); } });
new MutationObserver(verifier).observe(compte, { attributes: true, childList: true, characterData: true, subtree: true });
saisie.focus();`;

export const FRAPPE_FINIE = `
const c = window.__frappes.at(-1);
return !!c && (c.liste !== undefined || performance.now() - c.t0 > 5000);`;
