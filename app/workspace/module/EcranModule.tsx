// The working screen of one module: list, record form and record detail.
import { startTransition, type ComponentType, useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import type { DescripteurModule, EcrivainFiches, FicheModule, Filtrage, ProfilOrganisation, SensTri, ValeursFiche } from '../../records';
import { FILTRE_TOUS, ecrivainLocal, filtrerDepuis, libelleFiche, prechaufferRecherche, rechercheIndexee, trierMemorise } from '../../records';
import type { Droits } from '../../access';
import {
  LIBELLES_LARGEUR_TICKET,
  MESSAGE_QR_TROP_LONG,
  construireEtiquette,
  construireTicket,
  lirePreferencesComptoir,
  moduleAvecEtiquette,
  moduleAvecTicket,
  type ModeleComptoir,
  type ProprietesVisionneuseA4,
} from '../../documents';
import { ecrivainCollaborateur, type OnMutationExterne } from '../../lan';
import { BarreProgression, CarteMessage, stockageLocal, useDispositionTelephone, useRetourEcran } from '../../ui';
import { ApercuComptoir } from './ApercuComptoir';
import { ApercuModule, type DemandeApercu } from './ApercuModule';
import { BarreContextuelle } from './BarreContextuelle';
import { ecrireContexte, lireContexte } from './contexte';
import { useFichesModule, type TablesExternes } from './donnees';
import { DialogueQuitterFormulaire, DialogueSuppression } from './Dialogues';
import { FeuilleActions } from './FeuilleActions';
import { OutilsListe } from './OutilsListe';
import { useOutilsDocuments } from './useOutilsDocuments';
import { useActionsDocuments } from './useActionsDocuments';
import { useAlignement } from './useAlignement';
import { Formulaire } from './formulaire/Formulaire';
import { useEtatFormulaire } from './formulaire/useEtatFormulaire';
import { basculerToutSelectionner, basculerTri, ligneCompte } from './liste';
import { VueFiche } from './VueFiche';
import { VueListe } from './VueListe';
import './module.css';

export type VueModule = 'liste' | 'formulaire' | 'fiche';

export interface ProprietesEcranModule {
  config: DescripteurModule;
  utilisateur: string;
  role: Droits;
  devise: string;
  structure: ProfilOrganisation;
  modeFormation: boolean;
  /** Changes when the shell asks for the list again (the module chosen while already shown). */
  demandeListe?: number;
  tablesExternes?: TablesExternes;
  onMutationExterne?: OnMutationExterne;
  /** Where the screen writes; by default the local store, or the LAN for a collaborator. */
  ecrivain?: EcrivainFiches;
  onDirtyChange?: (sale: boolean) => void;
  onVueChange?: (vue: VueModule) => void;
  onEntrainerFormulaire?: (moduleId: string) => void;
  onDonneesModifiees?: () => void;
  /** The A4 viewer, handed down by the shell that owns the documents' screens. */
  Visionneuse: ComponentType<ProprietesVisionneuseA4>;
  /** A record to show in detail, found elsewhere (a scanned ticket); `n` changes with each request. */
  ficheDemandee?: { fiche: FicheModule; n: number } | null;
}

/** Entering another module or switching training mode starts from a clean screen. */
export function EcranModule(props: ProprietesEcranModule) {
  return <EcranModuleInterne key={props.config.id + (props.modeFormation ? ':formation' : '')} {...props} />;
}

interface Suppression {
  ids: string[];
  libelle: string;
}

const surImageSuivante = (f: () => void) =>
  typeof requestAnimationFrame === 'function' ? requestAnimationFrame(f) : setTimeout(f, 0);

function EcranModuleInterne(props: ProprietesEcranModule) {
  const { config, role, devise, modeFormation } = props;
  const collaborateur = typeof props.onMutationExterne === 'function' && props.tablesExternes !== undefined;
  const { fiches, references, chargement, complete, apresEcriture } = useFichesModule(config, modeFormation, props.tablesExternes, collaborateur);
  const telephone = useDispositionTelephone();

  const [depart] = useState(() => lireContexte(config.id));
  const [recherche, setRecherche] = useState(depart?.recherche ?? '');
  const [filtreStatut, setFiltreStatut] = useState(depart?.filtreStatut ?? FILTRE_TOUS);
  const [tri, setTri] = useState<{ colonne: string | null; sens: SensTri }>({
    colonne: depart?.triColonne ?? config.triDefaut?.colonne ?? null,
    sens: depart?.triSens ?? config.triDefaut?.sens ?? 'desc',
  });
  const scrollY = useRef(depart?.scrollY ?? 0);
  const [vue, setVue] = useState<VueModule>('liste');
  const [detail, setDetail] = useState<FicheModule | null>(null);
  const [selection, setSelection] = useState<string[]>([]);
  const [message, setMessage] = useState('');
  const [suppression, setSuppression] = useState<Suppression | null>(null);
  const [quitterOuvert, setQuitterOuvert] = useState(false);
  const [feuille, setFeuille] = useState<FicheModule | null>(null);
  const [tiroir, setTiroir] = useState(false);
  const [apercu, setApercu] = useState<DemandeApercu | null>(null);
  const [comptoir, setComptoir] = useState<ModeleComptoir | null>(null);
  const form = useEtatFormulaire(config, modeFormation);

  const { ecrivain: ecrivainDonne, onMutationExterne, utilisateur } = props;
  const ecrivain = useMemo(
    () =>
      ecrivainDonne ??
      (collaborateur && onMutationExterne
        ? ecrivainCollaborateur(onMutationExterne, utilisateur, modeFormation)
        : ecrivainLocal(utilisateur, modeFormation)),
    [ecrivainDonne, collaborateur, onMutationExterne, utilisateur, modeFormation],
  );

  const outils = useOutilsDocuments({
    config, role, ecrivain, structure: props.structure, devise, apresEcriture, onDonneesModifiees: props.onDonneesModifiees, setMessage,
  });

  // While the search texts are still being built, typing stays responsive:
  // the list follows the text a moment later (after the field is painted).
  // Once they are built a letter costs one scan, and the list follows it in
  // the same frame as the field instead of one frame later.
  const rechercheDifferee = useDeferredValue(recherche);
  const rechercheListe = rechercheIndexee(fiches) ? recherche : rechercheDifferee;
  const filtreDiffere = useDeferredValue(filtreStatut);
  const triees = useMemo(() => trierMemorise(config, fiches, tri.colonne, tri.sens), [config, fiches, tri]);
  // The search texts are built while nobody types, once the whole list is in;
  // a sorted list is searched through the index of the list it came from.
  useEffect(() => {
    if (!complete) return;
    let annule = false;
    prechaufferRecherche(fiches, () => annule);
    return () => {
      annule = true;
    };
  }, [fiches, complete]);
  const dernierFiltrage = useRef<Filtrage<FicheModule> | null>(null);
  const filtrees = useMemo(() => {
    dernierFiltrage.current = filtrerDepuis(config, dernierFiltrage.current, triees, rechercheListe, filtreDiffere);
    return dernierFiltrage.current.resultat;
  }, [config, triees, rechercheListe, filtreDiffere]);
  const alignement = useAlignement(config, filtrees);
  const documents = useActionsDocuments({
    config, structure: props.structure, tableau: alignement.prefs, orientations: outils.orientations, listeChangee: outils.listeChangee, setMessage,
  });
  const ensembleSelection = useMemo(() => new Set(selection), [selection]);
  const texteCompte = useMemo(() => ligneCompte(filtrees, role.peutEcrire), [filtrees, role.peutEcrire]);
  // Busy while the list still shows an earlier text or filter than the field: assistive tools (and timings) wait for it.
  const enRetard = recherche !== rechercheListe || filtreStatut !== filtreDiffere;

  const contexte = () => ({ recherche, filtreStatut, triColonne: tri.colonne, triSens: tri.sens, scrollY: scrollY.current });
  useEffect(() => {
    ecrireContexte(config.id, { recherche, filtreStatut, triColonne: tri.colonne, triSens: tri.sens, scrollY: scrollY.current });
  }, [config.id, recherche, filtreStatut, tri]);

  // Only the list's own scroll is worth restoring: from the detail, the one
  // taken when the list was left stays.
  const sauverPosition = () => {
    if (vueRef.current === 'liste') scrollY.current = window.scrollY || 0;
    ecrireContexte(config.id, contexte());
  };

  const sale = vue === 'formulaire' && form.sale;
  const { onDirtyChange, onVueChange } = props;
  useEffect(() => {
    onDirtyChange?.(sale);
  }, [sale, onDirtyChange]);
  useEffect(() => {
    onVueChange?.(vue);
  }, [vue, onVueChange]);

  const demandeListe = useRef(props.demandeListe);
  useEffect(() => {
    if (demandeListe.current === props.demandeListe) return;
    demandeListe.current = props.demandeListe;
    setFeuille(null);
    setSuppression(null);
    setApercu(null);
    afficherListe();
  }, [props.demandeListe]);

  // Fresh snapshot copies replace the record shown in the detail.
  useEffect(() => {
    setDetail((d) => (d ? (fiches.find((f) => f.id === d.id) ?? d) : d));
  }, [fiches]);

  const afficherListe = () => {
    form.fermer();
    setQuitterOuvert(false);
    setVue('liste');
    surImageSuivante(() => window.scrollTo(0, scrollY.current));
  };

  const retourListe = () => {
    if (vue === 'formulaire' && form.sale) setQuitterOuvert(true);
    else afficherListe();
  };

  const ouvrirNouveau = () => {
    if (!role.peutEcrire) return setMessage("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
    sauverPosition();
    setFeuille(null);
    setQuitterOuvert(false);
    form.ouvrirNouveau();
    setVue('formulaire');
    window.scrollTo(0, 0);
  };

  // Stable callbacks for the memoised table rows read the latest state here.
  const vueRef = useRef(vue);
  vueRef.current = vue;
  const sauverPositionRef = useRef(sauverPosition);
  sauverPositionRef.current = sauverPosition;

  const { ouvrirEdition: ouvrirEditionForm } = form;
  const ouvrirEdition = useCallback(
    (fiche: FicheModule) => {
      if (!role.peutEcrire) return setMessage("Rôle Lecteur : la modification n'est pas autorisée.");
      sauverPositionRef.current();
      setFeuille(null);
      setQuitterOuvert(false);
      ouvrirEditionForm(fiche);
      setVue('formulaire');
      window.scrollTo(0, 0);
    },
    [role.peutEcrire, ouvrirEditionForm],
  );

  const ouvrirDetail = useCallback((fiche: FicheModule) => {
    sauverPositionRef.current();
    setFeuille(null);
    setDetail(fiche);
    setVue('fiche');
    window.scrollTo(0, 0);
  }, []);

  const demandee = props.ficheDemandee;
  const derniereDemandee = useRef<number | null>(null);
  useEffect(() => {
    if (!demandee || derniereDemandee.current === demandee.n) return;
    derniereDemandee.current = demandee.n;
    setSuppression(null);
    setApercu(null);
    setComptoir(null);
    form.fermer();
    ouvrirDetail(demandee.fiche);
  }, [demandee, ouvrirDetail, form]);

  const validerRecherche = () => {
    const texte = recherche.trim();
    const cle = config.colonnes[0];
    if (!texte || !cle) return;
    let exacte: FicheModule | null = null;
    for (const f of fiches) {
      if (String(f[cle] ?? '').trim() !== texte) continue;
      if (exacte) return;
      exacte = f;
    }
    if (exacte) ouvrirDetail(exacte);
  };

  // Preferences are read at each click: a width changed in the settings applies at once.
  const libelleTicket = LIBELLES_LARGEUR_TICKET[lirePreferencesComptoir(stockageLocal()).largeurTicket];
  const ouvrirComptoir = (modele: ModeleComptoir) => {
    setFeuille(null);
    if (modele.qr === null) setMessage(MESSAGE_QR_TROP_LONG);
    setComptoir(modele);
  };
  const ouvrirTicket = moduleAvecTicket(config)
    ? (fiche: FicheModule) =>
        ouvrirComptoir(construireTicket(config, fiche, props.structure, lirePreferencesComptoir(stockageLocal()).largeurTicket))
    : undefined;
  const ouvrirEtiquette = moduleAvecEtiquette(config)
    ? (fiche: FicheModule) => ouvrirComptoir(construireEtiquette(config, fiche, lirePreferencesComptoir(stockageLocal()).formatEtiquette))
    : undefined;

  const enregistrer = async (): Promise<boolean> => {
    if (!role.peutEcrire) {
      setMessage('Rôle Lecteur : enregistrement refusé (lecture seule).');
      return false;
    }
    const prepare = form.preparer();
    if (!prepare.ok) {
      setQuitterOuvert(false);
      return false;
    }
    const r = await ecrivain.ecrire(config.table, prepare.fiche, prepare.versionBase);
    if (!r.ok) {
      setMessage(r.message || 'Enregistrement non appliqué.');
      setQuitterOuvert(false);
      if (r.conflit) afficherListe();
      return false;
    }
    form.apresEnregistrement();
    setMessage(r.message || (prepare.edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.'));
    if (r.fiche) setDetail(r.fiche);
    afficherListe();
    await apresEcriture();
    props.onDonneesModifiees?.();
    return true;
  };

  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!role.peutSupprimer) return setMessage("Votre rôle ne permet pas la suppression d'enregistrements.");
    setFeuille(null);
    setSuppression({ ids, libelle });
  };

  const confirmerSuppression = async () => {
    if (!suppression) return;
    const { ids } = suppression;
    const r = await ecrivain.supprimer(config.table, ids);
    setSuppression(null);
    if (!r.ok) {
      setMessage(r.message ?? '');
      await apresEcriture();
      return;
    }
    setSelection((s) => s.filter((id) => !ids.includes(id)));
    if (vue === 'fiche' && detail && ids.includes(detail.id)) afficherListe();
    await apresEcriture();
    props.onDonneesModifiees?.();
    setMessage(ids.length + ' élément(s) supprimé(s) définitivement.');
  };

  // Back: the innermost open thing closes first; the shell's history gets the rest.
  useRetourEcran(() => {
    if (quitterOuvert) setQuitterOuvert(false);
    else if (comptoir) setComptoir(null);
    else if (tiroir) setTiroir(false);
    else if (suppression) setSuppression(null);
    else if (feuille) setFeuille(null);
    else if (vue !== 'liste') retourListe();
    else return false;
    return true;
  });

  const cocher = useCallback((id: string) => {
    setSelection((s) => (s.includes(id) ? s.filter((x) => x !== id) : [...s, id]));
  }, []);
  const toutCocher = () => setSelection((s) => basculerToutSelectionner(s, filtrees));
  const trier = (cle: string) => startTransition(() => setTri((t) => basculerTri(t, cle)));
  const ouvrirFeuille = useCallback((fiche: FicheModule) => setFeuille((f) => (f?.id === fiche.id ? null : fiche)), []);

  const creerReference = (cible: DescripteurModule, fiche: ValeursFiche) => ecrivain.ecrire(cible.table, fiche);
  const referenceCreee = (cible: DescripteurModule, libelle: string, message?: string) => {
    void apresEcriture();
    props.onDonneesModifiees?.();
    setMessage(message || `${cible.objetCentral} « ${libelle} » créé et sélectionné.`);
  };

  return (
    <section className="talven-module" data-testid={'module-' + config.id}>
      {telephone && vue !== 'liste' && (
        <BarreContextuelle
          titre={(vue === 'fiche' ? 'Fiche · ' : form.edition ? 'Modifier · ' : 'Nouveau · ') + config.objetCentral}
          libelleDroite={vue === 'fiche' ? 'Fermer' : 'Annuler'}
          onRetour={retourListe}
        />
      )}
      <header className="talven-module-tete">
        <div>
          <h1 className="talven-module-titre">{config.nom}</h1>
          <p className="talven-module-compte" aria-busy={enRetard || undefined}>
            {texteCompte}
          </p>
        </div>
        {vue === 'liste' && (
          <OutilsListe
            module={config}
            peutEcrire={role.peutEcrire}
            telephone={telephone}
            listeVide={filtrees.length === 0}
            occupe={outils.occupe || documents.occupe}
            orientationListe={outils.orientations.liste}
            nbAlignement={alignement.nombre}
            modeAlignement={alignement.actif}
            onImporter={(f) => void outils.importer(f)}
            onExporter={() => void outils.exporter(filtrees)}
            onOrientationListe={(o) => outils.changerOrientation('liste', o)}
            onAlignement={alignement.basculer}
            onApercu={() => setApercu({ type: 'liste' })}
            onFicheVierge={() => void documents.ficheVierge()}
            tiroir={tiroir}
            onTiroir={setTiroir}
          />
        )}
        {vue !== 'liste' && !telephone && (
          <button type="button" className="talven-btn" onClick={retourListe}>
            Retour à la liste
          </button>
        )}
      </header>
      <BarreProgression progression={outils.progression} libelle="Import CSV en cours" testId="progression-import-csv" />
      <BarreProgression progression={documents.progression} libelle="Export PDF en cours" testId="progression-export-pdf" />
      <CarteMessage message={message} testId="message-info-module" onFermer={() => setMessage('')} />
      {vue === 'liste' && (
        <VueListe
          module={config}
          devise={devise}
          role={role}
          telephone={telephone}
          chargement={chargement}
          total={fiches.length}
          filtrees={filtrees}
          recherche={recherche}
          filtreStatut={filtreStatut}
          tri={tri}
          selection={ensembleSelection}
          onRecherche={setRecherche}
          onValiderRecherche={validerRecherche}
          onFiltre={setFiltreStatut}
          onEffacerFiltres={() => {
            setRecherche('');
            setFiltreStatut(FILTRE_TOUS);
          }}
          onTrier={trier}
          onCocher={cocher}
          onToutCocher={toutCocher}
          onNouveau={ouvrirNouveau}
          onOuvrir={ouvrirDetail}
          onModifier={ouvrirEdition}
          onActions={ouvrirFeuille}
          onSupprimerSelection={() => demanderSuppression(selection, selection.length + ' élément(s) sélectionné(s)')}
          // Only the selected records still listed: a search may hide some.
          onExporterSelection={() => void documents.exporterSelection(filtrees.filter((f) => ensembleSelection.has(f.id)))}
          occupe={documents.occupe}
          alignement={alignement}
        />
      )}
      {vue === 'formulaire' && (
        <Formulaire
          module={config}
          devise={devise}
          valeurs={form.valeurs}
          erreurs={form.erreurs}
          edition={form.edition}
          modeFormation={modeFormation}
          peutEcrire={role.peutEcrire}
          references={references}
          onChange={form.changer}
          onEnregistrer={() => void enregistrer()}
          onAnnuler={retourListe}
          onEntrainer={() => props.onEntrainerFormulaire?.(config.id)}
          onCreerReference={creerReference}
          onReferenceCreee={referenceCreee}
        />
      )}
      {vue === 'fiche' && detail && (
        <VueFiche
          module={config}
          fiche={detail}
          devise={devise}
          peutEcrire={role.peutEcrire}
          peutSupprimer={role.peutSupprimer}
          onSupprimer={() => demanderSuppression([detail.id], 'cette fiche (' + config.objetCentral + ')')}
          onModifier={() => ouvrirEdition(detail)}
          onWhatsApp={() => void outils.whatsapp(detail)}
          orientation={outils.orientations.fiche}
          onOrientation={(o) => outils.changerOrientation('fiche', o)}
          occupe={documents.occupe}
          telephone={telephone}
          onApercu={() => setApercu({ type: 'fiche', fiche: detail })}
          onImprimer={() => void documents.imprimerFiche(detail)}
          onExporterPdf={() => void documents.exporterFiche(detail)}
          libelleTicket={libelleTicket}
          onTicket={ouvrirTicket && (() => ouvrirTicket(detail))}
          onEtiquette={ouvrirEtiquette && (() => ouvrirEtiquette(detail))}
        />
      )}
      {feuille && (
        <FeuilleActions
          moduleId={config.id}
          libelle={libelleFiche(config, feuille)}
          peutEcrire={role.peutEcrire}
          peutSupprimer={role.peutSupprimer}
          onOuvrir={() => ouvrirDetail(feuille)}
          onModifier={() => ouvrirEdition(feuille)}
          onApercu={() => {
            setFeuille(null);
            setApercu({ type: 'fiche', fiche: feuille });
          }}
          onImprimer={() => {
            setFeuille(null);
            void documents.imprimerFiche(feuille);
          }}
          onSupprimer={() => demanderSuppression([feuille.id], libelleFiche(config, feuille))}
          onFermer={() => setFeuille(null)}
          libelleTicket={libelleTicket}
          onTicket={ouvrirTicket && (() => ouvrirTicket(feuille))}
        />
      )}
      {comptoir && <ApercuComptoir modele={comptoir} onMessage={setMessage} onFermer={() => setComptoir(null)} />}
      {apercu && (
        <ApercuModule
          Visionneuse={props.Visionneuse}
          demande={apercu}
          config={config}
          filtrees={filtrees}
          fiches={fiches}
          documents={documents}
          outils={outils}
          message={message}
          onFermer={() => setApercu(null)}
        />
      )}
      {suppression && (
        <DialogueSuppression
          libelle={suppression.libelle}
          onAnnuler={() => setSuppression(null)}
          onConfirmer={() => void confirmerSuppression()}
        />
      )}
      {quitterOuvert && (
        <DialogueQuitterFormulaire
          onContinuer={() => setQuitterOuvert(false)}
          onAbandonner={afficherListe}
          onEnregistrer={() => void enregistrer()}
        />
      )}
    </section>
  );
}
