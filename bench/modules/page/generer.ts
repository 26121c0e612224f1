// Deterministic records for the benches: realistic values, spread dates.
import type { DescripteurModule, FicheModule } from '../../../app/records/catalogue-types';
import { appliquerCalculs } from '../../../app/records/catalogue';

const NOMS = ['Loubaki', 'Samba', 'Mavoungou', 'Ngoma', 'Moukoko', 'Bouanga', 'Massamba', 'Kimbembe', 'Élodie Tchicaya', 'Écran Service'];
const MODELES = ['Samsung Galaxy A55', 'iPhone 13 128 Go', 'Tecno Spark 20', 'Infinix Hot 40', 'Redmi Note 13', 'iPad 9'];

/**
 * A version-4 UUID drawn from `i`, the same at every run: stored records carry
 * random UUIDs, and reads cut the key space by their first digit, so ids with
 * one common prefix would put the whole table in one read.
 */
export function uuidBanc(graine: string, i: number): string {
  let h = 2166136261;
  for (const c of graine + ':' + i) h = Math.imul(h ^ c.charCodeAt(0), 16777619);
  let hex = '';
  for (let k = 0; k < 4; k++) {
    h = Math.imul(h ^ (h >>> 15), 2246822507);
    h = Math.imul(h ^ (h >>> 13), 3266489909);
    h ^= h >>> 16;
    hex += (h >>> 0).toString(16).padStart(8, '0');
  }
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-${'89ab'[parseInt(hex[16], 16) & 3]}${hex.slice(17, 20)}-${hex.slice(20, 32)}`;
}

export function genererFiches(module: DescripteurModule, n: number): FicheModule[] {
  let graine = 42;
  const hasard = () => ((graine = (graine * 1103515245 + 12345) % 2147483648) / 2147483648);
  const fiches: FicheModule[] = [];
  for (let i = 0; i < n; i++) {
    const v: Record<string, unknown> = {};
    for (const c of module.champs) {
      if (c.type === 'date') {
        const j = 1 + Math.floor(hasard() * 28);
        const m = 1 + Math.floor(hasard() * 12);
        v[c.cle] = `${String(j).padStart(2, '0')}/${String(m).padStart(2, '0')}/${2020 + Math.floor(hasard() * 7)}`;
      } else if (c.options?.length) v[c.cle] = c.options[Math.floor(hasard() * c.options.length)];
      else if (c.type === 'entier') v[c.cle] = 1 + Math.floor(hasard() * 5);
      else if (c.type === 'montant') v[c.cle] = 1000 * (1 + Math.floor(hasard() * 120));
      else if (c.type === 'texte') v[c.cle] = c.cle.startsWith('nom') ? NOMS[i % NOMS.length] + ' ' + i : c.cle.includes('modele') ? MODELES[i % MODELES.length] : `${c.cle.slice(0, 3).toUpperCase()}-${i}`;
      else if (c.type === 'textarea') v[c.cle] = 'Observation ' + i;
    }
    const iso = new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString();
    fiches.push({
      ...appliquerCalculs(module, v),
      id: uuidBanc(module.id, i),
      op_uuid: `op-${i}`,
      version_enregistrement: 1,
      cree_le: iso,
      modifie_le: iso,
      est_exemple: false,
      est_formation: false,
    });
  }
  return fiches;
}
