// The list's tools: CSV import and export, list orientation, alignment mode,
// the A4 preview and the blank sheet.
// On phones they sit in a drawer; every button closes it before acting.
import type { ReactNode } from 'react';
import type { DescripteurModule } from '../../records';
import type { Orientation } from '../../documents';
import { SelecteurOrientation } from './SelecteurOrientation';

export interface ProprietesOutilsListe {
  module: DescripteurModule;
  peutEcrire: boolean;
  telephone: boolean;
  listeVide: boolean;
  occupe: boolean;
  orientationListe: Orientation;
  nbAlignement: number;
  modeAlignement: boolean;
  onImporter: (fichier: File) => void;
  onExporter: () => void;
  onOrientationListe: (o: Orientation) => void;
  onAlignement: () => void;
  onApercu: () => void;
  onFicheVierge: () => void;
  /** Kept by the screen: the back action closes the drawer first. */
  tiroir: boolean;
  onTiroir: (ouvert: boolean) => void;
}

export function OutilsListe(p: ProprietesOutilsListe) {
  const { tiroir, onTiroir: setTiroir } = p;
  const id = p.module.id;
  const agir = (action: () => void) => () => {
    setTiroir(false);
    action();
  };

  const outils: ReactNode = (
    <div className="talven-outils">
      {p.peutEcrire && (
        // A label around the input: a click opens the file chooser natively.
        <label
          className={'talven-btn' + (p.occupe ? ' talven-btn-inactif' : '')}
          data-testid={'csv-import-' + id}
          onClick={() => setTiroir(false)}
        >
          Importer CSV
          <input
            type="file"
            hidden
            accept=".csv,text/csv"
            disabled={p.occupe}
            onChange={(e) => {
              const f = e.target.files?.[0];
              // Cleared so that choosing the same file again imports it again.
              e.target.value = '';
              if (f) p.onImporter(f);
            }}
          />
        </label>
      )}
      <button type="button" className="talven-btn" data-testid={'csv-export-' + id} disabled={p.listeVide || p.occupe} onClick={agir(p.onExporter)}>
        CSV
      </button>
      <SelecteurOrientation
        valeur={p.orientationListe}
        type="liste"
        compact
        prefixe="orientation-liste"
        onChange={(o) => {
          setTiroir(false);
          p.onOrientationListe(o);
        }}
      />
      <button
        type="button"
        className={'talven-btn' + (p.modeAlignement ? ' talven-btn-primaire' : '')}
        aria-pressed={p.modeAlignement}
        data-testid={'alignement-cellules-' + id}
        onClick={agir(p.onAlignement)}
      >
        {'Alignement' + (p.nbAlignement > 0 ? ' (' + p.nbAlignement + ')' : '')}
      </button>
      <button type="button" className="talven-btn" data-testid={'apercu-' + id} disabled={p.listeVide} onClick={agir(p.onApercu)}>
        Aperçu
      </button>
      <button type="button" className="talven-btn" data-testid={'fiche-vierge-' + id} disabled={p.occupe} onClick={agir(p.onFicheVierge)}>
        Fiche vierge
      </button>
    </div>
  );

  if (!p.telephone) return outils;
  return (
    <div className="talven-outils-mobile">
      <button type="button" className="talven-btn" aria-expanded={tiroir} data-testid="btn-outils-mobile" onClick={() => setTiroir(!tiroir)}>
        {'Outils ' + (tiroir ? '▴' : '▾')}
      </button>
      {/* Hidden rather than unmounted: the file input must outlive the click that closes the drawer. */}
      <div className="talven-tiroir-outils" hidden={!tiroir}>
        {outils}
      </div>
    </div>
  );
}
