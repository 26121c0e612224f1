import { useCallback, useEffect, useRef, useState } from 'react';

import type { Droits } from '../../access';
import { MODULES } from '../../records';
import { conflitsEnAttente, viderConflits } from '../../lan';
import {
  EVENEMENT_RETOUR,
  demanderRetour,
  dialogueOuvert,
  fermerDialogue,
  fermerSurcouches,
  proposerRetourEcran,
  surcoucheOuverte,
} from '../../ui';
import {
  emplacement,
  ecranAutorise,
  pousserHistorique,
  resoudreRetour,
  type EntreeHistorique,
} from './navigation';
import type { CleEcran } from './registre';

export type SousVue = 'liste' | 'formulaire' | 'fiche';

export interface Navigation {
  ecran: CleEcran;
  moduleId: string;
  historique: EntreeHistorique[];
  sousVue: SousVue;
  tiroirModules: boolean;
  tiroirPlus: boolean;
  gardeOuverte: boolean;
  /** Grows each time the module on screen is chosen again: it goes back to its list. */
  demandeListe: number;
  ouvrirModule: (id: string) => void;
  /** Makes a module current without the leave-form guard (its form input stays in its draft). */
  rendreModuleCourant: (id: string) => void;
  /** After an unlock: the dashboard, with the history kept. */
  accueilApresDeverrouillage: () => void;
  effacerHistorique: () => void;
  ouvrirEcran: (ecran: CleEcran, reinitialiser?: boolean) => void;
  retour: () => void;
  basculerTiroirModules: () => void;
  basculerTiroirPlus: () => void;
  fermerTiroirs: () => void;
  setSale: (sale: boolean) => void;
  setSousVue: (v: SousVue) => void;
  continuerSaisie: () => void;
  quitterSansEnregistrer: () => void;
}

function hautDePage() {
  try {
    window.scrollTo({ top: 0 });
  } catch {
    /* jsdom and old engines */
  }
}

/**
 * Current screen, module, history and drawers, with the leave-form guard and
 * the back resolution. `surArrivee` runs after landing on a screen (recounts,
 * reloads of the screen's data). The state outlives the workspace (it is held
 * above the lock); `actif` is false while nothing of the workspace is shown.
 */
export function useNavigation(
  droits: Droits,
  modeCollaborateur: boolean,
  surArrivee: (ecran: CleEcran) => void,
  actif = true,
): Navigation {
  const [ecran, setEcran] = useState<CleEcran>('accueil');
  const [moduleId, setModuleId] = useState(MODULES[0].id);
  const [historique, setHistorique] = useState<EntreeHistorique[]>([]);
  const [sousVue, setSousVue] = useState<SousVue>('liste');
  const [sale, setSale] = useState(false);
  const [tiroirModules, setTiroirModules] = useState(false);
  const [tiroirPlus, setTiroirPlus] = useState(false);
  const [enAttente, setEnAttente] = useState<(() => void) | null>(null);
  const [demandeListe, setDemandeListe] = useState(0);

  // The back listener and the guard read the latest state without re-subscribing.
  const etat = useRef({ ecran, moduleId, historique, sale, tiroirModules, tiroirPlus, enAttente, droits, modeCollaborateur });
  etat.current = { ecran, moduleId, historique, sale, tiroirModules, tiroirPlus, enAttente, droits, modeCollaborateur };
  const arrivee = useRef(surArrivee);
  arrivee.current = surArrivee;

  const fermerTiroirs = useCallback(() => {
    setTiroirModules(false);
    setTiroirPlus(false);
  }, []);

  const garder = useCallback(
    (action: () => void) => {
      if (etat.current.ecran === 'module' && etat.current.sale) {
        fermerTiroirs();
        setEnAttente(() => action);
      } else action();
    },
    [fermerTiroirs],
  );

  const allerAuModule = useCallback(
    (id: string) => {
      const e = etat.current;
      if (e.ecran === 'module' && e.moduleId === id) setDemandeListe((n) => n + 1);
      setHistorique((h) => pousserHistorique(h, emplacement(e.ecran, e.moduleId), { ecran: 'module', moduleId: id }));
      setSale(false);
      setSousVue('liste');
      setModuleId(id);
      setEcran('module');
      fermerTiroirs();
      hautDePage();
    },
    [fermerTiroirs],
  );

  const ouvrirModule = useCallback((id: string) => garder(() => allerAuModule(id)), [garder, allerAuModule]);

  const rendreModuleCourant = useCallback(
    (id: string) => {
      setEnAttente(null);
      allerAuModule(id);
    },
    [allerAuModule],
  );

  const effacerHistorique = useCallback(() => setHistorique([]), []);

  const accueilApresDeverrouillage = useCallback(() => {
    setEnAttente(null);
    setSale(false);
    setSousVue('liste');
    setEcran('accueil');
    fermerTiroirs();
    arrivee.current('accueil');
  }, [fermerTiroirs]);

  const ouvrirEcran = useCallback(
    (cible: CleEcran, reinitialiser = false) => {
      if (!ecranAutorise(cible, etat.current.droits, etat.current.modeCollaborateur)) return;
      garder(() => {
        const e = etat.current;
        if (reinitialiser || cible === 'accueil') setHistorique([]);
        else setHistorique((h) => pousserHistorique(h, emplacement(e.ecran, e.moduleId), { ecran: cible }));
        setSale(false);
        setSousVue('liste');
        setEcran(cible);
        fermerTiroirs();
        hautDePage();
        arrivee.current(cible);
      });
    },
    [garder, fermerTiroirs],
  );

  useEffect(() => {
    if (!actif) return;
    const surRetour = () => {
      const e = etat.current;
      const action = resoudreRetour(
        {
          calendrierOuvert: surcoucheOuverte(),
          gardeOuverte: e.enAttente !== null,
          sauvegardeOuverte: dialogueOuvert(),
          conflitsEnAttente: conflitsEnAttente().length > 0,
          tiroirOuvert: e.tiroirModules || e.tiroirPlus,
          ecran: e.ecran,
          historique: e.historique,
        },
        proposerRetourEcran,
      );
      switch (action.type) {
        case 'calendrier':
          fermerSurcouches();
          break;
        case 'fermer-garde':
          setEnAttente(null);
          break;
        case 'fermer-sauvegarde':
          fermerDialogue();
          break;
        case 'vider-conflits':
          viderConflits();
          break;
        case 'fermer-tiroirs':
          fermerTiroirs();
          break;
        case 'aller':
          setHistorique(action.historique);
          if (action.destination.ecran === 'module' && action.destination.moduleId) setModuleId(action.destination.moduleId);
          setSale(false);
          setSousVue('liste');
          setEcran(action.destination.ecran);
          if (action.destination.ecran === 'accueil') arrivee.current('accueil');
          break;
        default:
          break;
      }
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [fermerTiroirs, actif]);

  return {
    ecran,
    moduleId,
    historique,
    sousVue,
    tiroirModules,
    tiroirPlus,
    gardeOuverte: enAttente !== null,
    demandeListe,
    ouvrirModule,
    rendreModuleCourant,
    accueilApresDeverrouillage,
    effacerHistorique,
    ouvrirEcran,
    retour: demanderRetour,
    basculerTiroirModules: () => {
      setTiroirPlus(false);
      setTiroirModules((o) => !o);
    },
    basculerTiroirPlus: () => {
      setTiroirModules(false);
      setTiroirPlus((o) => !o);
    },
    fermerTiroirs,
    setSale,
    setSousVue,
    continuerSaisie: () => setEnAttente(null),
    quitterSansEnregistrer: () => {
      const action = enAttente;
      setEnAttente(null);
      setSale(false);
      action?.();
    },
  };
}
