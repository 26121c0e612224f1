// Sample records: written and erased directly (not through the save), journalled once per run.
import { MODULES, appliquerCalculs } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import type { DetailTable } from '../changements';
import { TABLE_JOURNAL, TABLE_META } from '../cles';
import { maintenantIso } from '../ids';
import { ajouterJournal } from './journal';
import { base, signalerApresValidation, table } from './base';
import { EcartComptes } from './comptage';

const tablesModules = () => MODULES.map((m) => m.table);

/** Writes the samples whose ids are free; returns how many were written. */
export async function genererExemples(utilisateur: string): Promise<number> {
  const maintenant = maintenantIso();
  const touchees = new Set<string>([TABLE_JOURNAL]);
  const details = new Map<string, DetailTable>();
  const ecrits = await base().transaction('rw', [...tablesModules(), TABLE_JOURNAL, TABLE_META], async () => {
    let ecrits = 0;
    const ecart = new EcartComptes();
    for (const module of MODULES) {
      const ecrites: FicheModule[] = [];
      const fiches = table<FicheModule>(module.table);
      for (const [i, valeurs] of module.exemples.entries()) {
        const id = `ex-${module.id}-${i + 1}`;
        // A sample edited by the user has become a real record: its id stays taken.
        if ((await fiches.get(id)) !== undefined) continue;
        const exemple: FicheModule = {
          ...appliquerCalculs(module, valeurs),
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        };
        await fiches.put(exemple);
        ecart.remplacer(module.table, undefined, exemple);
        ecrites.push(exemple);
        ecrits++;
        touchees.add(module.table);
      }
      if (ecrites.length > 0) details.set(module.table, { ecrites, supprimees: [] });
    }
    await ecart.appliquer();
    await ajouterJournal(utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${ecrits}`);
    return ecrits;
  });
  signalerApresValidation(touchees, details);
  return ecrits;
}

/** Deletes the records still flagged as samples; leaves no tombstones, so nothing travels. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  const touchees = new Set<string>([TABLE_JOURNAL]);
  const details = new Map<string, DetailTable>();
  const effaces = await base().transaction('rw', [...tablesModules(), TABLE_JOURNAL, TABLE_META], async () => {
    let effaces = 0;
    const ecart = new EcartComptes();
    for (const module of MODULES) {
      const fiches = table<FicheModule>(module.table);
      const exemples = await fiches.filter((f) => f.est_exemple === true).toArray();
      const ids = exemples.map((f) => f.id);
      await fiches.bulkDelete(ids);
      for (const f of exemples) ecart.remplacer(module.table, f, undefined);
      effaces += ids.length;
      if (ids.length > 0) {
        touchees.add(module.table);
        details.set(module.table, { ecrites: [], supprimees: ids });
      }
    }
    await ecart.appliquer();
    await ajouterJournal(utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${effaces}`);
    return effaces;
  });
  signalerApresValidation(touchees, details);
  return effaces;
}
