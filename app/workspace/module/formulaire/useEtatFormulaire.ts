// Form state held by the module screen: values, edited record, errors,
// unsaved flag; drafts written as a new record is typed.
import { useCallback, useRef, useState } from 'react';
import type { DescripteurModule, FicheModule, ValeursFiche } from '../../../records';
import {
  construireFiche,
  ecrireBrouillon,
  effacerBrouillon,
  lireBrouillon,
  valeursCalculees,
  valeursEdition,
  valeursNouvelleFiche,
  verifierSaisie,
} from './logique';

interface Etat {
  valeurs: ValeursFiche;
  idEdite: string | null;
  versionBase: number | undefined;
  erreurs: Record<string, string>;
  sale: boolean;
}

const VIDE: Etat = { valeurs: {}, idEdite: null, versionBase: undefined, erreurs: {}, sale: false };

export type Preparation =
  | { ok: true; fiche: ValeursFiche; versionBase: number | undefined; edition: boolean }
  | { ok: false };

export function useEtatFormulaire(module: DescripteurModule, modeFormation: boolean) {
  const [etat, setEtatBrut] = useState<Etat>(VIDE);
  const courant = useRef(etat);
  const setEtat = (e: Etat) => {
    courant.current = e;
    setEtatBrut(e);
  };

  const ouvrirNouveau = () => {
    setEtat({ ...VIDE, valeurs: valeursNouvelleFiche(module, lireBrouillon(module.id, modeFormation)) });
  };

  const ouvrirEdition = useCallback(
    (fiche: FicheModule) => {
      const versionBase = Number(fiche.version_enregistrement) || 1;
      const e = { ...VIDE, valeurs: valeursEdition(module, fiche), idEdite: fiche.id, versionBase };
      courant.current = e;
      setEtatBrut(e);
    },
    [module],
  );

  const changer = (maj: ValeursFiche) => {
    const e = courant.current;
    const valeurs = { ...e.valeurs, ...maj };
    if (!e.idEdite) ecrireBrouillon(module.id, modeFormation, valeurs);
    setEtat({ ...e, valeurs, sale: true });
  };

  /** Runs the save checks; on success the record to write. */
  const preparer = (): Preparation => {
    const e = courant.current;
    const calculees = valeursCalculees(module, e.valeurs);
    const erreurs = verifierSaisie(module, calculees);
    setEtat({ ...e, erreurs });
    if (Object.keys(erreurs).length > 0) return { ok: false };
    return { ok: true, fiche: construireFiche(calculees, e.idEdite), versionBase: e.idEdite ? e.versionBase : undefined, edition: e.idEdite !== null };
  };

  const apresEnregistrement = () => {
    if (!courant.current.idEdite) effacerBrouillon(module.id, modeFormation);
    setEtat(VIDE);
  };

  const fermer = () => setEtat(VIDE);

  return {
    valeurs: etat.valeurs,
    erreurs: etat.erreurs,
    sale: etat.sale,
    edition: etat.idEdite !== null,
    ouvrirNouveau,
    ouvrirEdition,
    changer,
    preparer,
    apresEnregistrement,
    fermer,
  };
}
