// The report screen: a period, then the cash book, repairs, refurbished devices,
// parts and customers, each with its figures, chart and tables.
import { startTransition, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { TYPE_MIME_CSV, exporterPdfRapport, type TableauRapport } from '../../documents';
import { enregistrerFichier, texteEnBase64 } from '../../host';
import {
  ETENDUES,
  MESSAGE_PERIODE_INVALIDE,
  TABLEAUX_PAR_SECTION,
  TITRES_SECTIONS,
  construireRapport,
  csvTableau,
  moisCoupes,
  jourNumero,
  libelleMois,
  modeleRapport,
  nomFichierRapport,
  periodeDe,
  preparerRapport,
  rapportPret,
  resumes,
  tableauxRapport,
  textePeriode,
  type CleEtendue,
  type CleSection,
  type LigneRapport,
  type Periode,
  type RapportAtelier,
  type TablesRapport,
} from '../../rapports';
import { formaterMontant, type CumulsCaisse, type FicheModule, type ProfilOrganisation } from '../../records';
import { CarteMessage, useActionOccupee, useEtatConserve } from '../../ui';
import { ChampDate } from '../module';
import { Graphique } from './Graphique';
import { imageGraphique, type DonneesGraphique } from './graphique';
import { useCumulsCaisse } from './useCumulsCaisse';
import { useTablesRapport } from './useTablesRapport';
import './rapports.css';

export interface ProprietesEcranRapports {
  profil: ProfilOrganisation;
  tables: TablesRapport;
  /** False while the owner's tables are still being read. */
  complet: boolean;
  /**
   * The cash book's sums are read from the store (the owner's device); else
   * `tables` holds its movements (a collaborator's snapshot).
   */
  cumulsStockes: boolean;
  formation: boolean;
  theme: string;
  /** The list the dashboard's alert asked for, brought into view. */
  liste?: 'rapport-retard' | 'rapport-a-commander' | null;
  onOuvrirFiche: (moduleId: string, fiche: FicheModule) => void;
}

function graphiques(r: RapportAtelier): Partial<Record<CleSection, DonneesGraphique>> {
  return {
    caisse: {
      etiquettes: r.caisse.parMois.map((m) => libelleMois(m.mois)),
      series: [
        { nom: 'Encaissements', valeurs: r.caisse.parMois.map((m) => m.recettes) },
        { nom: 'Dépenses', valeurs: r.caisse.parMois.map((m) => m.depenses) },
        { nom: 'Résultat net', valeurs: r.caisse.parMois.map((m) => m.net), ligne: true },
      ],
    },
    reparations: {
      etiquettes: r.reparations.parMois.map((m) => libelleMois(m.mois)),
      series: [{ nom: 'Fiches déposées', valeurs: r.reparations.parMois.map((m) => m.nombre) }],
    },
    pieces: {
      etiquettes: r.pieces.parFamille.map((f) => f.famille),
      series: [{ nom: 'Valeur du stock', valeurs: r.pieces.parFamille.map((f) => f.valeur) }],
      horizontal: true,
    },
  };
}

const LISTES_CLIQUABLES: Partial<Record<string, (r: RapportAtelier) => LigneRapport[]>> = {
  soldes: (r) => r.reparations.plusGrandsSoldes,
  retard: (r) => r.reparations.enRetard,
  vendus: (r) => r.reconditionnes.vendus,
  aCommander: (r) => r.pieces.aCommander,
};

const TEST_IDS_LISTES: Partial<Record<string, string>> = { retard: 'rapport-retard', aCommander: 'rapport-a-commander' };

/** Rows shown at first, and added by each "Afficher plus": a shop's 30,000 overdue repairs stay a list, not a freeze. */
const PAGE_LIGNES = 50;

function Tableau({ t, cle, lignesFiches, onOuvrir, onCsv }: {
  t: TableauRapport;
  cle: string;
  lignesFiches?: LigneRapport[];
  onOuvrir: (l: LigneRapport) => void;
  onCsv: () => void;
}) {
  const [montrees, setMontrees] = useState(PAGE_LIGNES);
  const reste = t.lignes.length - montrees;
  return (
    <div className="talven-rapport-tableau">
      <div className="talven-rapport-tableau-tete">
        <h3>{t.titre}</h3>
        <button type="button" className="talven-btn talven-btn-discret" onClick={onCsv} aria-label={'Exporter CSV — ' + t.titre}>
          Exporter CSV
        </button>
      </div>
      <div className="talven-rapport-defile">
        <table className="talven-table" data-testid={TEST_IDS_LISTES[cle]}>
          <thead>
            <tr>
              {t.entetes.map((e, i) => (
                <th key={i} style={{ textAlign: t.alignements[i] }}>
                  {e}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {t.lignes.length === 0 && (
              <tr className="talven-rapport-vide">
                <td colSpan={t.entetes.length}>Aucune fiche.</td>
              </tr>
            )}
            {t.lignes.slice(0, montrees).map((ligne, r) => {
              const fiche = lignesFiches?.[r];
              return (
                <tr
                  key={fiche ? String(fiche.fiche.id) : r}
                  data-reference={fiche?.reference}
                  className={fiche ? 'talven-rapport-cliquable' : undefined}
                  tabIndex={fiche ? 0 : undefined}
                  onClick={fiche ? () => onOuvrir(fiche) : undefined}
                  onKeyDown={fiche ? (e) => e.key === 'Enter' && onOuvrir(fiche) : undefined}
                >
                  {ligne.map((c, i) => (
                    <td key={i} style={{ textAlign: t.alignements[i] }}>
                      {c}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
          {t.ligneTotaux && (
            <tfoot>
              <tr>
                {t.ligneTotaux.map((c, i) => (
                  <td key={i} style={{ textAlign: t.alignements[i] }}>
                    {c}
                  </td>
                ))}
              </tr>
            </tfoot>
          )}
        </table>
      </div>
      {reste > 0 && (
        <button type="button" className="talven-btn talven-btn-discret" onClick={() => setMontrees((n) => n + 4 * PAGE_LIGNES)}>
          {`Afficher ${Math.min(reste, 4 * PAGE_LIGNES)} ligne(s) de plus (${reste} non affichée(s))`}
        </button>
      )}
    </div>
  );
}

function Chiffre({ libelle, valeur, testId }: { libelle: string; valeur: string; testId?: string }) {
  return (
    <div className="talven-kpi">
      <span className="talven-kpi-libelle">{libelle}</span>
      <strong className="talven-kpi-valeur" data-testid={testId}>
        {valeur}
      </strong>
    </div>
  );
}

interface EntreesCalcul {
  pretes: { tables: TablesRapport; formation: boolean };
  periode: Periode;
  cumuls: CumulsCaisse | null;
  devise: string;
  aujourdhui: number;
}

/** A report and everything its screen shows of it, worked out from the same inputs. */
interface Calcul {
  entrees: EntreesCalcul;
  rapport: RapportAtelier;
  tableaux: ReturnType<typeof tableauxRapport>;
  textes: ReturnType<typeof resumes>;
  dessins: Partial<Record<CleSection, DonneesGraphique>>;
}

function calculer(entrees: EntreesCalcul): Calcul {
  const { pretes, periode, cumuls, devise, aujourdhui } = entrees;
  const rapport = construireRapport(pretes.tables, periode, pretes.formation, aujourdhui, cumuls ?? undefined);
  return { entrees, rapport, tableaux: tableauxRapport(rapport, devise), textes: resumes(rapport, devise), dessins: graphiques(rapport) };
}

export function EcranRapports(p: ProprietesEcranRapports) {
  const [etendue, setEtendue] = useEtatConserve<CleEtendue>('rapports:etendue', 'mois');
  const [du, setDu] = useEtatConserve('rapports:du', '');
  const [au, setAu] = useEtatConserve('rapports:au', '');
  const [message, setMessage] = useState('');
  const { occupe, executer } = useActionOccupee();
  const devise = p.profil.devise;
  const m = (v: number) => formaterMontant(v, devise);

  // The day counts too: a repair becomes overdue at midnight.
  const aujourdhui = jourNumero(new Date());
  const periode = useMemo(() => periodeDe(etendue, new Date(), du, au), [etendue, du, au, aujourdhui]);
  // What the report reads of each record is worked out a slice at a time; until
  // then the figures of the tables before stay on screen.
  const [pretes, setPretes] = useState<{ tables: TablesRapport; formation: boolean } | null>(() =>
    rapportPret(p.tables, p.formation, aujourdhui) ? { tables: p.tables, formation: p.formation } : null,
  );
  useEffect(() => {
    if (pretes?.tables === p.tables && pretes.formation === p.formation) return;
    // Only the repairs (and a snapshot's cash book) take preparing: a table
    // that arrived beside them is ready as it is.
    if (rapportPret(p.tables, p.formation, aujourdhui)) {
      setPretes({ tables: p.tables, formation: p.formation });
      return;
    }
    let vivant = true;
    void preparerRapport(p.tables, p.formation, aujourdhui, () => vivant).then((fini) => {
      if (fini && vivant) setPretes({ tables: p.tables, formation: p.formation });
    });
    return () => {
      vivant = false;
    };
  }, [p.tables, p.formation, aujourdhui]);
  const cumuls = useCumulsCaisse(p.cumulsStockes, useMemo(() => (periode ? moisCoupes(periode) : []), [periode]));
  // The report on screen stays while the next one is worked out; a first one
  // waits for every table read and prepared, rather than filling in a section
  // at a time. It is worked out in a task of its own, apart from the one that
  // lays it out: together they held WebKit's first frame some 30 ms longer.
  const [calcul, setCalcul] = useState<Calcul | null>(null);
  const pret = !!periode && !!pretes && (!!cumuls || !p.cumulsStockes) && ((p.complet && pretes.tables === p.tables) || calcul !== null);
  // New inputs only when a value changed: the first report's arrival is not one.
  const entrees = useMemo(
    () => (pret && periode && pretes ? { pretes, periode, cumuls, devise, aujourdhui } : null),
    [pret, pretes, periode, aujourdhui, cumuls, devise],
  );
  useEffect(() => {
    if (!entrees) return;
    const tache = setTimeout(() => setCalcul(calculer(entrees)), 0);
    return () => clearTimeout(tache);
  }, [entrees]);
  const rapport = calcul?.rapport ?? null;
  const tableaux = calcul?.tableaux ?? null;
  const textes = calcul?.textes ?? null;
  const dessins = calcul?.dessins ?? {};

  const occupeCalcul = !p.complet || pretes?.tables !== p.tables || (p.cumulsStockes && !cumuls) || (entrees !== null && calcul?.entrees !== entrees);

  const racine = useRef<HTMLElement>(null);
  useEffect(() => {
    if (!p.liste || !rapport) return;
    racine.current?.querySelector(`[data-testid="${p.liste}"]`)?.scrollIntoView({ block: 'start' });
  }, [p.liste, rapport !== null]);

  const exporterPdf = () =>
    executer(async () => {
      if (!rapport) return;
      try {
        const images: Partial<Record<CleSection, string>> = {};
        for (const [cle, d] of Object.entries(dessins) as [CleSection, DonneesGraphique][]) {
          images[cle] = await imageGraphique(d).catch(() => '');
        }
        const r = await exporterPdfRapport(modeleRapport(rapport, p.profil, images), nomFichierRapport(rapport.periode));
        setMessage(r.message || (r.ok ? 'Export PDF terminé.' : "Échec de l'export PDF."));
      } catch (e) {
        setMessage('Erreur export PDF : ' + (e instanceof Error ? e.message : String(e)));
      }
    });

  const exporterCsv = (t: TableauRapport, cle: string) =>
    executer(async () => {
      if (!rapport) return;
      const r = await enregistrerFichier(nomFichierRapport(rapport.periode, cle, 'csv'), TYPE_MIME_CSV, texteEnBase64(csvTableau(t, devise)), false);
      setMessage(r.ok ? `${t.lignes.length} ligne(s) CSV exportée(s). ${r.message}` : r.message);
    });

  const ouvrir = (l: LigneRapport) => p.onOuvrirFiche(l.moduleId, l.fiche);

  const section = (cle: CleSection, chiffres: ReactNode) => {
    if (!tableaux || !textes) return null;
    const d = dessins[cle];
    return (
      <section className="talven-carte talven-rapport-section" data-testid={'rapport-' + cle} key={cle}>
        <h2>{TITRES_SECTIONS[cle]}</h2>
        {chiffres && <div className="talven-kpis">{chiffres}</div>}
        {textes[cle].length > 0 && (
          <ul className="talven-rapport-resume">
            {textes[cle].map((l) => (
              <li key={l}>{l}</li>
            ))}
          </ul>
        )}
        {d && <Graphique donnees={d} libelle={TITRES_SECTIONS[cle]} theme={p.theme} />}
        {TABLEAUX_PAR_SECTION[cle].map((k) => {
          const t = tableaux[k];
          return <Tableau key={k} t={t} cle={k} lignesFiches={rapport ? LISTES_CLIQUABLES[k]?.(rapport) : undefined} onOuvrir={ouvrir} onCsv={() => void exporterCsv(t, k)} />;
        })}
      </section>
    );
  };

  return (
    <section ref={racine} className="talven-ecran talven-rapports" data-testid="ecran-rapports" aria-busy={occupeCalcul || undefined}>
      <div className="talven-ecran-tete">
        <h1>Rapports</h1>
        <button type="button" className="talven-btn talven-btn-primaire" data-testid="btn-exporter-rapport-pdf" disabled={occupe || !rapport} onClick={() => void exporterPdf()}>
          Exporter PDF
        </button>
      </div>
      <div className="talven-carte talven-rapport-periode">
        <div className="talven-champ-bloc">
          <label htmlFor="rapport-periode">Période</label>
          <select
            id="rapport-periode"
            data-testid="rapport-periode"
            value={etendue}
            onChange={(e) => {
              const cle = e.target.value as CleEtendue;
              startTransition(() => setEtendue(cle));
            }}
          >
            {ETENDUES.map((e) => (
              <option key={e.cle} value={e.cle}>
                {e.libelle}
              </option>
            ))}
          </select>
        </div>
        {etendue === 'personnalisee' && (
          // The date field's own look and calendar come with the module screen's frame.
          <div className="talven-module talven-rapport-dates">
            <ChampDate id="rapport-du" testId="rapport-du" libelle="Du" valeur={du} onChange={setDu} />
            <ChampDate id="rapport-au" testId="rapport-au" libelle="Au" valeur={au} onChange={setAu} />
          </div>
        )}
        <p className="talven-muet" data-testid="rapport-texte-periode">
          {periode ? textePeriode(periode) : MESSAGE_PERIODE_INVALIDE}
          {!p.complet ? ' · lecture des fiches en cours…' : occupeCalcul ? ' · calcul en cours…' : ''}
        </p>
      </div>
      <CarteMessage message={message} testId="message-rapports" onFermer={() => setMessage('')} />
      {rapport && (
        <>
          {section(
            'caisse',
            <>
              <Chiffre libelle="Encaissements" valeur={m(rapport.caisse.totalRecettes)} testId="rapport-total-encaissements" />
              <Chiffre libelle="Dépenses" valeur={m(rapport.caisse.totalDepenses)} testId="rapport-total-depenses" />
              <Chiffre libelle="Résultat net" valeur={m(rapport.caisse.resultatNet)} testId="rapport-resultat-net" />
            </>,
          )}
          {section(
            'reparations',
            <>
              <Chiffre libelle="Facturé" valeur={m(rapport.reparations.facture)} />
              <Chiffre libelle="Encaissé" valeur={m(rapport.reparations.encaisse)} />
              <Chiffre libelle="Reste dû" valeur={m(rapport.reparations.resteDu)} testId="rapport-reste-du" />
            </>,
          )}
          {section('reconditionnes', null)}
          {section('pieces', null)}
          {section('clients', null)}
        </>
      )}
    </section>
  );
}

/** The screen on the tables it reads: the owner's kept copies, or a collaborator's snapshot. */
export function EcranRapportsConnecte(p: Omit<ProprietesEcranRapports, 'tables' | 'complet' | 'cumulsStockes'> & { snapshot?: TablesRapport }) {
  const { tables, complet, externe } = useTablesRapport(p.formation, p.snapshot);
  return <EcranRapports {...p} tables={tables} complet={complet} cumulsStockes={!externe} />;
}
