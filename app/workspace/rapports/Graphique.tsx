// One chart of the report, in the theme's colours, redrawn when its figures change.
import { useEffect, useRef, useState } from 'react';
import { chargerGraphiques, configuration, creerGraphique, type DonneesGraphique, type GraphiqueDessine } from './graphique';

function couleursTheme(): { texte: string; grille: string } {
  const style = getComputedStyle(document.documentElement);
  return {
    texte: style.getPropertyValue('--talven-text').trim() || '#111318',
    grille: style.getPropertyValue('--talven-border').trim() || '#E4E7EC',
  };
}

export function Graphique({ donnees, libelle, theme }: { donnees: DonneesGraphique; libelle: string; theme: string }) {
  const toile = useRef<HTMLCanvasElement>(null);
  const dessine = useRef<GraphiqueDessine | null>(null);
  const [indisponible, setIndisponible] = useState(false);

  useEffect(() => {
    let vivant = true;
    chargerGraphiques().then(
      ({ Chart }) => {
        if (!vivant || !toile.current) return;
        const { texte, grille } = couleursTheme();
        const config = configuration(donnees, texte, grille);
        if (dessine.current) {
          // Same chart, new figures: updated in place rather than built again.
          dessine.current.data = config.data;
          dessine.current.options = config.options ?? {};
          dessine.current.update('none');
        } else {
          const surToile = toile.current;
          creerGraphique(Chart, surToile, config).then(
            (g) => {
              // Left, or made twice meanwhile: only the one on screen is kept.
              if (!vivant || dessine.current || toile.current !== surToile) g.destroy();
              else dessine.current = g;
            },
            () => vivant && setIndisponible(true),
          );
        }
      },
      () => vivant && setIndisponible(true),
    );
    return () => {
      vivant = false;
    };
  }, [donnees, theme]);

  useEffect(
    () => () => {
      dessine.current?.destroy();
      dessine.current = null;
    },
    [],
  );

  if (indisponible) return <p className="talven-muet">Graphique indisponible : les chiffres restent dans le tableau ci-dessous.</p>;
  // Wide enough to stay legible on a phone: the frame scrolls sideways there.
  return (
    <div className="talven-rapport-graphique">
      <div className="talven-rapport-toile" style={{ minWidth: Math.max(320, donnees.etiquettes.length * (donnees.horizontal ? 0 : 48)) }}>
        <canvas ref={toile} role="img" aria-label={libelle} />
      </div>
    </div>
  );
}
