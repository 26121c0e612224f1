// Charts drawn by Chart.js, loaded on the report's first visit and kept: the
// library stays out of the start-up bundle. Each chart also gives its picture
// for the PDF.
import type { Chart as ChartJs, ChartConfiguration } from 'chart.js';

type Bibliotheque = typeof import('./moteurGraphique');

let chargement: Promise<Bibliotheque> | null = null;

/** Runs `faire` in a task of its own, after those asked before it. */
let file: Promise<void> = Promise.resolve();
function aSonTour<T>(faire: () => T): Promise<T> {
  const tache = () =>
    new Promise<T>((ok, ko) =>
      setTimeout(() => {
        try {
          ok(faire());
        } catch (e) {
          ko(e);
        }
      }, 0),
    );
  const resultat = file.then(tache);
  file = resultat.then(
    () => undefined,
    () => undefined,
  );
  return resultat;
}

/**
 * A small chart drawn once out of sight: the first chart runs much of the
 * library's code for the first time (some 50 ms in WebKit), and done in a task
 * of its own it no longer adds to the report's first real chart.
 */
function prechauffer(Chart: Bibliotheque['Chart']): void {
  const toile = document.createElement('canvas');
  toile.width = 120;
  toile.height = 80;
  const config = configuration({ etiquettes: ['a', 'b'], series: [{ nom: 'a', valeurs: [1, 2] }, { nom: 'b', valeurs: [2, 1], ligne: true }] }, '#000', '#ccc');
  config.options = { ...config.options, responsive: false };
  new Chart(toile, config).destroy();
}

export function chargerGraphiques(): Promise<Bibliotheque> {
  chargement ??= import('./moteurGraphique')
    .then((b) =>
      aSonTour(() => {
        try {
          prechauffer(b.Chart);
        } catch {
          // Only a head start: a chart that cannot be drawn says so on its own.
        }
        return b;
      }),
    )
    .catch((e: unknown) => {
      chargement = null;
      throw e;
    });
  return chargement;
}

/**
 * Okabe and Ito's palette, told apart by most colour-blind readers; every
 * series also has its name in the legend, so colour is never the only cue.
 */
export const COULEURS_SERIES = ['#0072B2', '#E69F00', '#009E73', '#D55E00', '#56B4E9', '#CC79A7', '#000000'] as const;

export interface Serie {
  nom: string;
  valeurs: number[];
  /** Drawn as a line over the bars (the net result). */
  ligne?: boolean;
}

export interface DonneesGraphique {
  etiquettes: string[];
  series: Serie[];
  /** Bars across instead of up: long labels stay readable. */
  horizontal?: boolean;
}

export function configuration(d: DonneesGraphique, texte: string, grille: string): ChartConfiguration {
  return {
    type: 'bar',
    data: {
      labels: d.etiquettes,
      datasets: d.series.map((s, i) => ({
        type: s.ligne ? ('line' as const) : ('bar' as const),
        label: s.nom,
        data: s.valeurs,
        backgroundColor: COULEURS_SERIES[i % COULEURS_SERIES.length],
        borderColor: s.ligne ? texte : COULEURS_SERIES[i % COULEURS_SERIES.length],
        borderWidth: s.ligne ? 2 : 0,
        pointRadius: s.ligne ? 3 : 0,
        order: s.ligne ? 0 : 1,
      })),
    } as ChartConfiguration['data'],
    options: {
      indexAxis: d.horizontal ? 'y' : 'x',
      responsive: true,
      maintainAspectRatio: false,
      locale: 'fr-FR',
      // A report is read, not watched: no animation, so the first frame is the final one.
      animation: false,
      plugins: { legend: { labels: { color: texte } } },
      scales: {
        x: { ticks: { color: texte }, grid: { color: grille } },
        y: { ticks: { color: texte }, grid: { color: grille } },
      },
    },
  };
}

export type GraphiqueDessine = ChartJs;

/** A chart made in a task of its own: three made at once held the page for one long task. */
export function creerGraphique(Chart: Bibliotheque['Chart'], toile: HTMLCanvasElement, config: ChartConfiguration): Promise<GraphiqueDessine> {
  return aSonTour(() => new Chart(toile, config));
}

/** The chart drawn apart in the light theme's colours, as a PNG for the PDF's white page. */
export async function imageGraphique(d: DonneesGraphique, largeur = 900, hauteur = 380): Promise<string> {
  const { Chart } = await chargerGraphiques();
  const toile = document.createElement('canvas');
  toile.width = largeur;
  toile.height = hauteur;
  const config = configuration(d, '#111318', '#E4E7EC');
  config.options = { ...config.options, responsive: false, devicePixelRatio: 1 };
  const graphique = new Chart(toile, config);
  try {
    return graphique.toBase64Image('image/png', 1);
  } finally {
    graphique.destroy();
  }
}
