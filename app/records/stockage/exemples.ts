// Sample records: written and erased directly (not through the save), journalled once per run.
import { MODULES, appliquerCalculs } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import { TABLE_JOURNAL } from '../cles';
import { maintenantIso } from '../ids';
import { ajouterJournal } from './journal';
import { base, signalerApresValidation, table } from './base';

const tablesModules = () => MODULES.map((m) => m.table);

/** Writes the samples whose ids are free; returns how many were written. */
export async function genererExemples(utilisateur: string): Promise<number> {
  const maintenant = maintenantIso();
  const touchees = new Set<string>([TABLE_JOURNAL]);
  const ecrits = await base().transaction('rw', [...tablesModules(), TABLE_JOURNAL], async () => {
    let ecrits = 0;
    for (const module of MODULES) {
      const fiches = table<FicheModule>(module.table);
      for (const [i, valeurs] of module.exemples.entries()) {
        const id = `ex-${module.id}-${i + 1}`;
        // A sample edited by the user has become a real record: its id stays taken.
        if ((await fiches.get(id)) !== undefined) continue;
        await fiches.put({
          ...appliquerCalculs(module, valeurs),
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        });
        ecrits++;
        touchees.add(module.table);
      }
    }
    await ajouterJournal(utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${ecrits}`);
    return ecrits;
  });
  signalerApresValidation(touchees);
  return ecrits;
}

/** Deletes the records still flagged as samples; leaves no tombstones, so nothing travels. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  const touchees = new Set<string>([TABLE_JOURNAL]);
  const effaces = await base().transaction('rw', [...tablesModules(), TABLE_JOURNAL], async () => {
    let effaces = 0;
    for (const module of MODULES) {
      const fiches = table<FicheModule>(module.table);
      const ids = (await fiches.toArray()).filter((f) => f.est_exemple === true).map((f) => f.id);
      await fiches.bulkDelete(ids);
      effaces += ids.length;
      if (ids.length > 0) touchees.add(module.table);
    }
    await ajouterJournal(utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${effaces}`);
    return effaces;
  });
  signalerApresValidation(touchees);
  return effaces;
}
