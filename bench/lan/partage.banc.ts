// LAN sharing at shop scale, in the real desktop window (WebKitGTK through
// WebKitWebDriver): 50,000 repair records, sharing on, one collaborator.
// Reports: CPU of the application and its web processes over 60 s without
// changes (goal ≤ 3 % of one core), the page's longest event-loop stall during
// cycles (goal ≤ 50 ms), a collaborator's accepted change to its appearance in
// the owner's open list (goal ≤ 3 s), bytes over the bridge per unchanged cycle
// (goal ≤ 1 KB); and the bytes an idle phone receives in that minute, reading the
// snapshot every 4 s with its validator and gzip accepted (goal ≤ 10 KB per minute;
// run it at BANC_N=10000 for that goal's size). Then the shop-scale rows:
// sharing switched on → first snapshot a phone receives (goal ≤ 2 s), a change's
// p95 to the owner's open list over BANC_CHANGEMENTS changes (goal ≤ 1 s), the
// longest main-thread task while phones send 10 changes a second for
// BANC_RAFALE_S seconds (goal ≤ 50 ms) and whether all of them were in the
// owner's store within 1 s of the last, and the bytes a phone asking with
// `depuis` downloads after one change (goal ≤ 5 KB).
import { test } from '@playwright/test';
import { randomUUID } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { connect } from 'node:net';
import { gunzipSync } from 'node:zlib';
import { setTimeout as pause } from 'node:timers/promises';

import { AtelierBureau } from '../../e2e/desktop/atelier';
import { CollaborateurHttp } from '../../e2e/desktop/collaborateur-http';
import { activerPartage, creerCollaborateur, creerProprietaire } from '../../e2e/desktop/partage';

const N = Number(process.env.BANC_N ?? 50_000);
const T = 'reparations_atelier';
const COLLAB = { nom: 'Banc Collab', identifiant: 'banc', motDePasse: 'banc-collab', pin: '112233', role: 'gestionnaire' };
const CHANGEMENTS = Number(process.env.BANC_CHANGEMENTS ?? 20);
const RAFALE_S = Number(process.env.BANC_RAFALE_S ?? 60);

const p95 = (valeurs: number[]) => [...valeurs].sort((a, b) => a - b)[Math.max(0, Math.ceil(valeurs.length * 0.95) - 1)];

/** utime + stime of a process and all its descendants, in clock ticks. */
function tempsCpu(racine: number): number {
  const enfants = new Map<number, number[]>();
  const temps = new Map<number, number>();
  for (const e of readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const stat = readFileSync(`/proc/${e}/stat`, 'utf8');
      const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(champs[1]);
      temps.set(Number(e), Number(champs[11]) + Number(champs[12]));
      enfants.set(ppid, [...(enfants.get(ppid) ?? []), Number(e)]);
    } catch {
      // gone
    }
  }
  let total = 0;
  const pile = [racine];
  while (pile.length) {
    const p = pile.pop()!;
    total += temps.get(p) ?? 0;
    pile.push(...(enfants.get(p) ?? []));
  }
  return total;
}

/** One snapshot read as the collaborator page makes it, counted as it crossed the wire. */
function lireSnapshotBrut(adresse: string, jeton: string, validateur: string, requete = ''): Promise<{ octets: number; statut: number; etag: string; corps: Buffer }> {
  const url = new URL(adresse);
  return new Promise((ok, ko) => {
    const prise = connect(Number(url.port), '127.0.0.1');
    const morceaux: Buffer[] = [];
    prise.on('data', (d: Buffer) => morceaux.push(d));
    prise.on('error', ko);
    prise.on('end', () => {
      const tout = Buffer.concat(morceaux);
      const tete = tout.subarray(0, Math.max(0, tout.indexOf('\r\n\r\n'))).toString('latin1');
      const corps = tout.subarray(tout.indexOf('\r\n\r\n') + 4);
      ok({ octets: tout.length, statut: Number(tete.slice(9, 12)), etag: /\r\nETag: ([^\r]*)/.exec(tete)?.[1] ?? '', corps });
    });
    prise.write(
      `GET /api/wifi/snapshot${requete} HTTP/1.1\r\nHost: ${url.host}\r\nAuthorization: Bearer ${jeton}\r\n` +
        `Accept-Encoding: gzip, deflate\r\n${validateur ? `If-None-Match: ${validateur}\r\n` : ''}\r\n`,
    );
  });
}

test(`partage Wi-Fi à ${N} fiches`, async () => {
  const atelier = await AtelierBureau.demarrer();
  try {
    await creerProprietaire(atelier);
    // Seeded straight into the store: the bench is about sharing, not about saving.
    await atelier.session.definirDelaiScripts(600_000);
    await atelier.session.executerAsync(
      `const fini = arguments[arguments.length - 1];
       const n = arguments[0];
       const o = indexedDB.open('talven_com_talven_atelier_mobile');
       o.onsuccess = () => {
         const tx = o.result.transaction('reparations_atelier', 'readwrite');
         const s = tx.objectStore('reparations_atelier');
         const maintenant = new Date().toISOString();
         for (let i = 0; i < n; i++) s.put({ id: 'banc-' + String(i).padStart(6, '0'), op_uuid: 'op-' + i, version_enregistrement: 1,
           cree_le: maintenant, modifie_le: maintenant, est_exemple: false, est_formation: false, numero_fiche: 'REP-B' + i,
           date_depot: '2026-12-01', date_livraison: '2026-12-03', nom_client: 'Client ' + i, modele_appareil: 'Modèle ' + (i % 97),
           type_panne: 'Remplacement batterie', numero_imei: '35' + String(i).padStart(13, '0'), quantite: 1, prix_unitaire: 15000,
           montant_total: 15000, montant_verse: 5000, reste_a_payer: 10000, mode_paiement: 'Espèces', statut: 'Reçu', technicien: 'Tech', observations: 'RAS' });
         tx.oncomplete = () => { o.result.close(); fini(true); };
         tx.onerror = () => fini(false);
       };`,
      [N],
    );
    const code = await creerCollaborateur(atelier, COLLAB);
    const debutDemarrage = Date.now();
    const adresse = await activerPartage(atelier);
    const demarrageMs = Date.now() - debutDemarrage;
    const collab = new CollaborateurHttp(adresse);
    await collab.rejoindreEtConnecter(code, COLLAB.identifiant, COLLAB.pin, COLLAB.motDePasse, 'Banc');
    // The first whole snapshot that holds the seeded tables, as a phone receives it.
    let premierSnapshotMs = Infinity;
    while (Date.now() - debutDemarrage < 120_000) {
      const r = await lireSnapshotBrut(adresse, collab.jeton, '', '?depuis=0');
      const tables = r.statut === 200 ? (JSON.parse(gunzipSync(r.corps).toString('utf8')) as { tables?: Record<string, unknown[]> }).tables : undefined;
      if ((tables?.[T]?.length ?? 0) >= N) {
        premierSnapshotMs = Date.now() - debutDemarrage;
        break;
      }
      await pause(50);
    }

    // Bridge traffic, counted on the page's message channel (the bridge object itself is frozen).
    await atelier.session.executer(`
      const canal = window.webkit.messageHandlers.talven;
      const poster = canal.postMessage.bind(canal);
      window.__banc = { octets: {}, appels: {}, pire: 0, sonde: null };
      canal.postMessage = (message) => {
        const commande = (/"cmd":"([a-z_]+)"/.exec(message.slice(0, 80)) ?? [])[1] ?? '?';
        return poster(message).then((r) => {
          const b = window.__banc;
          b.octets[commande] = (b.octets[commande] ?? 0) + message.length + String(r ?? '').length;
          b.appels[commande] = (b.appels[commande] ?? 0) + 1;
          return r;
        });
      };
      return true;`);
    // The stall probe wakes every 10 ms: on only while stalls are measured, never during the CPU window.
    const sonde = (on: boolean) =>
      atelier.session.executer(
        on
          ? `let attendu = performance.now() + 10; window.__banc.pire = 0;
             window.__banc.sonde = setInterval(() => { const t = performance.now(); window.__banc.pire = Math.max(window.__banc.pire, t - attendu); attendu = t + 10; }, 10);
             return true;`
          : `clearInterval(window.__banc.sonde); return true;`,
      );
    await pause(4_000); // the first cycles after the start settle

    const pid = atelier.pidApplication()!;
    const hz = 100;
    await atelier.session.executer(`window.__banc.octets = {}; window.__banc.appels = {}; return true;`);
    const cpu0 = tempsCpu(pid);
    const t0 = Date.now();
    // The idle phone: its first read takes the validator, then one read every 4 s.
    let validateur = (await lireSnapshotBrut(adresse, collab.jeton, '')).etag;
    let octetsTelephone = 0;
    let completes = 0;
    while (Date.now() - t0 < 60_000) {
      await pause(4_000);
      const r = await lireSnapshotBrut(adresse, collab.jeton, validateur);
      octetsTelephone += r.octets;
      if (r.statut === 200) {
        completes++;
        validateur = r.etag;
      }
    }
    const dureeTelephone = Date.now() - t0;
    const cpu = ((tempsCpu(pid) - cpu0) / hz / ((Date.now() - t0) / 1000)) * 100;
    const calme = await atelier.session.executer<{ octets: Record<string, number>; appels: Record<string, number> }>(`return window.__banc;`);
    const cycles = calme.appels.tirer_mutations_wifi ?? 0;
    const octetsParCycle = Object.values(calme.octets).reduce((a, b) => a + b, 0) / Math.max(1, cycles);
    await sonde(true);
    await pause(20_000);
    const pireCalme = await atelier.session.executer<number>(`return window.__banc.pire;`);
    console.log(JSON.stringify({ fiches: N, demarrage_partage_ms: demarrageMs, cpu_pct: +cpu.toFixed(2), cycles, octetsParCycle, calme, pireCalme }, null, 2));

    // A collaborator's change to the owner's open, searched list.
    await atelier.cliquerTestId('nav-module1');
    await atelier.saisirTestId('recherche-module1', 'Banc-latence');
    await atelier.session.executer(`window.__banc.pire = 0; return true;`);
    const latences: number[] = [];
    for (let i = 0; i < CHANGEMENTS; i++) {
      const nom = `Banc-latence ${i} ${randomUUID().slice(0, 6)}`;
      const r = await collab.upsert(T, { id: randomUUID(), numero_fiche: 'REP-L' + i, nom_client: nom });
      if (r.statut !== 200) throw new Error(JSON.stringify(r.corps));
      const debut = Date.now();
      try {
        await atelier.attendre(`document.querySelector('main')?.textContent.includes(${JSON.stringify(nom)})`, 30_000);
        latences.push(Date.now() - debut);
      } catch {
        latences.push(Infinity);
      }
      console.log('latence', i, latences[i]);
    }
    const pireChangement = await atelier.session.executer<number>(`return window.__banc.pire;`);

    // A phone asking for the changes since its revision, after one record changes.
    const premier = await lireSnapshotBrut(adresse, collab.jeton, '', '?depuis=0');
    const entete = JSON.parse(gunzipSync(premier.corps).toString('utf8')) as { revision: number; serie: string };
    await collab.upsert(T, { id: randomUUID(), numero_fiche: 'REP-D', nom_client: 'Banc-depuis' });
    await pause(3_000);
    const apres = await lireSnapshotBrut(adresse, collab.jeton, premier.etag, `?depuis=${entete.revision}&serie=${entete.serie}`);

    // Phones sending 10 changes a second: the longest stall, and when the last one is in the owner's store.
    await atelier.session.executer(`window.__banc.pire = 0; return true;`);
    const envoyes: string[] = [];
    const debutRafale = Date.now();
    for (let i = 0; i < RAFALE_S * 10; i++) {
      const attendu = debutRafale + i * 100;
      if (attendu > Date.now()) await pause(attendu - Date.now());
      const id = 'rafale-' + i + '-' + randomUUID().slice(0, 8);
      void collab.upsert(T, { id, numero_fiche: 'REP-R' + i, nom_client: 'Banc-rafale ' + i });
      envoyes.push(id);
    }
    const finRafale = Date.now();
    const pireRafale = await atelier.session.executer<number>(`return window.__banc.pire;`);
    let tousApresMs = Infinity;
    while (Date.now() - finRafale < 120_000) {
      const ids = await atelier.session.executerAsync<number>(
        `const fini = arguments[arguments.length - 1];
         const o = indexedDB.open('talven_com_talven_atelier_mobile');
         o.onsuccess = () => { const l = o.result.transaction('reparations_atelier').objectStore('reparations_atelier').getAllKeys(IDBKeyRange.bound('rafale-', 'rafale-\uffff'));
           l.onsuccess = () => { fini(l.result.length); o.result.close(); }; };`,
        [],
      );
      if (ids >= envoyes.length) {
        tousApresMs = Date.now() - finRafale;
        break;
      }
      await pause(200);
    }
    await sonde(false);

    const resultat = {
      fiches: N,
      demarrage_partage_ms: demarrageMs,
      cpu_total_pct_un_coeur_60s: +cpu.toFixed(2),
      objectif_cpu: cpu <= 3 ? 'atteint' : 'manqué',
      cycles_60s: cycles,
      octets_pont_par_cycle_sans_changement: Math.round(octetsParCycle),
      objectif_octets: octetsParCycle <= 1024 ? 'atteint' : 'manqué',
      telephone_inactif_octets_par_minute: Math.round((octetsTelephone * 60_000) / dureeTelephone),
      telephone_reponses_completes: completes,
      objectif_telephone: (octetsTelephone * 60_000) / dureeTelephone <= 10 * 1024 ? 'atteint' : 'manqué',
      pire_blocage_ms_sans_changement: Math.round(pireCalme),
      pire_blocage_ms_avec_changements: Math.round(pireChangement),
      objectif_blocage: Math.max(pireCalme, pireChangement) <= 50 ? 'atteint' : 'manqué',
      latence_changement_ms: latences,
      objectif_latence: Math.max(...latences) <= 3000 ? 'atteint' : 'manqué',
      premier_snapshot_apres_activation_ms: premierSnapshotMs,
      objectif_premier_snapshot: premierSnapshotMs <= 2000 ? 'atteint' : 'manqué',
      latence_changement_p95_ms: p95(latences),
      objectif_latence_p95: p95(latences) <= 1000 ? 'atteint' : 'manqué',
      rafale_changements: envoyes.length,
      pire_blocage_ms_rafale_10_par_s: Math.round(pireRafale),
      objectif_blocage_rafale: pireRafale <= 50 ? 'atteint' : 'manqué',
      rafale_tous_dans_le_magasin_apres_ms: tousApresMs,
      objectif_rafale: tousApresMs <= 1000 ? 'atteint' : 'manqué',
      telephone_depuis_octets_apres_un_changement: apres.octets,
      objectif_depuis: apres.octets <= 5 * 1024 ? 'atteint' : 'manqué',
    };
    console.log(JSON.stringify(resultat, null, 2));
  } finally {
    await atelier.arreter();
  }
});
