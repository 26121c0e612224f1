// The in-application A4 preview: a full dialog over the module screen that
// pages, zooms and hands print, save and share back to the caller.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { enregistrerFichier } from '../../host';
import { useDispositionTelephone, useFermerSurRetour } from '../../ui';
import { TYPE_MIME_PDF } from '..';
import type { ActionVisionneuse, Orientation, ProprietesVisionneuseA4 } from '..';
import {
  STATUT_PARTAGE_IMPOSSIBLE,
  STATUT_PREPARATION_PARTAGE,
  decouperPages,
  echellePourMode,
  statutEnregistrement,
  statutFichierPret,
  statutImpression,
  tailleCadre,
  textePage,
  textePourcentage,
  zoomer,
  type ModeZoom,
} from '../visionneuse/pages';
import { FeuilleA4 } from './FeuilleA4';
import './visionneuse.css';

/** The stage's inner size, re-read when the window or the stage itself changes. */
function useTailleScene() {
  const scene = useRef<HTMLDivElement>(null);
  const [taille, setTaille] = useState({ largeur: 0, hauteur: 0 });
  const mesurer = useCallback(() => {
    const el = scene.current;
    if (!el) return;
    setTaille((t) =>
      t.largeur === el.clientWidth && t.hauteur === el.clientHeight ? t : { largeur: el.clientWidth, hauteur: el.clientHeight },
    );
  }, []);
  useLayoutEffect(() => {
    mesurer();
    window.addEventListener('resize', mesurer);
    const observateur = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(mesurer);
    if (scene.current) observateur?.observe(scene.current);
    return () => {
      window.removeEventListener('resize', mesurer);
      observateur?.disconnect();
    };
  }, [mesurer]);
  return { scene, taille };
}

export function VisionneuseA4(p: ProprietesVisionneuseA4) {
  const { modele, onFermer } = p;
  const orientation: Orientation = modele.orientation ?? 'portrait';
  const telephone = useDispositionTelephone();
  const { scene, taille } = useTailleScene();
  const [mode, setMode] = useState<ModeZoom>('width');
  const [echelleManuelle, setEchelleManuelle] = useState(1);
  const [indexPage, setIndexPage] = useState(0);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statut, setStatut] = useState('');

  // A new orientation or title is a new document: back to page 1, fitted to the width.
  const cle = `${orientation}\u0000${modele.titre}`;
  const [cleVue, setCleVue] = useState(cle);
  if (cleVue !== cle) {
    setCleVue(cle);
    setIndexPage(0);
    setMode('width');
  }

  const pages = decouperPages(modele.lignes, orientation);
  const page = pages[Math.min(indexPage, pages.length - 1)];
  const echelle = echellePourMode(mode, taille, orientation, echelleManuelle);
  const cadre = tailleCadre(echelle, orientation);

  const fermer = useRef(onFermer);
  fermer.current = onFermer;
  useFermerSurRetour(true, () => fermer.current());
  const boite = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    boite.current?.querySelector<HTMLElement>('[data-testid="fermer-apercu"]')?.focus();
    // Capture phase: the screens underneath must not see this Escape and close too.
    const surTouche = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      fermer.current();
    };
    window.addEventListener('keydown', surTouche, true);
    return () => {
      window.removeEventListener('keydown', surTouche, true);
      precedent?.focus?.();
    };
  }, []);

  const zoomManuel = (sens: 1 | -1) => {
    setEchelleManuelle(zoomer(echelle, sens));
    setMode('manuel');
  };

  const avecStatut = async (texte: string, action: ActionVisionneuse) => {
    setStatut(texte);
    try {
      await action();
    } finally {
      setStatut('');
    }
  };

  const partager = async () => {
    if (p.onPartager) {
      await p.onPartager();
      return;
    }
    setStatut(STATUT_PREPARATION_PARTAGE);
    try {
      const base64 = await p.genererPdfBase64(modele);
      const resultat = await (p.enregistrer ?? enregistrerFichier)(p.nomFichierPdf, TYPE_MIME_PDF, base64);
      setStatut(resultat.ok ? statutFichierPret(resultat.chemin) : resultat.message);
    } catch {
      setStatut(STATUT_PARTAGE_IMPOSSIBLE);
    }
  };

  const plein = pleinEcran || telephone;
  return (
    <div className={'talven-voile talven-visionneuse-voile' + (plein ? ' talven-visionneuse-plein' : '')}>
      <div
        ref={boite}
        className="talven-visionneuse"
        role="dialog"
        aria-modal="true"
        aria-label={`Visualiseur PDF A4 : ${modele.titre}`}
        data-testid="visualiseur-a4-interne"
      >
        <div className="talven-visionneuse-barre" data-testid="barre-doc-superieure">
          <button type="button" className="talven-btn talven-btn-discret" data-testid="doc-btn-retour" aria-label="Retour à l'écran précédent" onClick={onFermer}>
            Retour
          </button>
          <span className="talven-visionneuse-titre">{modele.titre}</span>
          <button type="button" className="talven-btn talven-btn-discret" data-testid="fermer-apercu" aria-label="Fermer le visualiseur documentaire" onClick={onFermer}>
            Fermer
          </button>
        </div>
        <div className="talven-visionneuse-barre" data-testid="barre-doc-zoom">
          <div role="radiogroup" aria-label="Orientation A4" className="talven-visionneuse-groupe">
            {(['portrait', 'landscape'] as const).map((o) => (
              <button
                key={o}
                type="button"
                role="radio"
                aria-checked={orientation === o}
                className={'talven-btn' + (orientation === o ? ' talven-btn-primaire' : '')}
                data-testid={`orientation-apercu-${o}`}
                onClick={() => p.onChangerOrientation(o)}
              >
                {o === 'portrait' ? 'Portrait' : 'Paysage'}
              </button>
            ))}
          </div>
          <div className="talven-visionneuse-groupe">
            <button type="button" className="talven-btn" data-testid="doc-zoom-moins" aria-label="Réduire le zoom" onClick={() => zoomManuel(-1)}>
              −
            </button>
            <span data-testid="doc-zoom-pct" className="talven-visionneuse-pct">
              {textePourcentage(echelle)}
            </span>
            <button type="button" className="talven-btn" data-testid="doc-zoom-plus" aria-label="Agrandir le zoom" onClick={() => zoomManuel(1)}>
              +
            </button>
            <button type="button" className="talven-btn" data-testid="doc-zoom-fit" title="Ajuster à la largeur" aria-pressed={mode === 'width'} onClick={() => setMode('width')}>
              Largeur
            </button>
            <button type="button" className="talven-btn" data-testid="doc-zoom-page" title="Ajuster à la page entière" aria-pressed={mode === 'page'} onClick={() => setMode('page')}>
              Page
            </button>
            {/* On a phone the viewer always fills the screen: the button would change only its own label. */}
            {!telephone && (
              <button type="button" className="talven-btn" data-testid="doc-plein-ecran" aria-pressed={plein} onClick={() => setPleinEcran((v) => !v)}>
                {pleinEcran ? 'Réduire' : 'Plein écran'}
              </button>
            )}
          </div>
          <div className="talven-visionneuse-groupe">
            <button type="button" className="talven-btn" data-testid="doc-page-prec" disabled={page.numero <= 1} onClick={() => setIndexPage(page.numero - 2)}>
              Préc.
            </button>
            <span data-testid="doc-page-ind">{textePage(page.numero, pages.length)}</span>
            <button type="button" className="talven-btn" data-testid="doc-page-suiv" disabled={page.numero >= pages.length} onClick={() => setIndexPage(page.numero)}>
              Suiv.
            </button>
          </div>
        </div>
        <div ref={scene} className="talven-visionneuse-scene">
          <div className="talven-visionneuse-cadre" style={{ width: cadre.largeur, height: cadre.hauteur }}>
            <div style={{ transform: `scale(${echelle})`, transformOrigin: 'top left' }}>
              <FeuilleA4 modele={modele} page={page} total={pages.length} typeDocument={p.typeDocument} />
            </div>
          </div>
        </div>
        <div className="talven-visionneuse-barre" data-testid="barre-doc-inferieure">
          <span className="talven-visionneuse-statut" role="status">
            {statut || p.statutOperation || ''}
          </span>
          <div className="talven-visionneuse-groupe">
            <button type="button" className="talven-btn" data-testid="apercu-imprimer" onClick={() => avecStatut(statutImpression(orientation), p.onImprimer)}>
              Imprimer
            </button>
            <button type="button" className="talven-btn talven-btn-primaire" data-testid="apercu-telecharger-pdf" onClick={() => avecStatut(statutEnregistrement(orientation), p.onTelechargerPdf)}>
              Enregistrer PDF
            </button>
            <button type="button" className="talven-btn" data-testid="apercu-partager" onClick={partager}>
              Partager
            </button>
            <button type="button" className="talven-btn" data-testid="apercu-ouvrir-externe" title="Ouvrir dans une application PDF externe (facultatif)" onClick={() => p.onOuvrirExterne()}>
              Externe
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
