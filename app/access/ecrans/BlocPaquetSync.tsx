import { useState, type ChangeEvent } from 'react';

import { exporterPaquetSync, importerPaquetSync, type ConflitPaquet, type ProgressionPaquet } from '../../sauvegarde';
import { BarreProgression, Icone, type Progression } from '../../ui';

/** Sync package export and import: work carried between devices that share no network. */
export function BlocPaquetSync(p: {
  appareilCourt: string;
  auteur: string;
  occupe: boolean;
  occuper: <T>(action: () => Promise<T>) => Promise<T | undefined>;
  onMessage: (message: string) => void;
  onConflits?: (conflits: ConflitPaquet[]) => void;
}) {
  const [progression, setProgression] = useState<{ libelle: string; valeur: Progression } | null>(null);
  const suivre = (libelle: string) => (v: ProgressionPaquet) =>
    setProgression(
      v.etape === 'lecture'
        ? { libelle: 'Lecture du paquet', valeur: { faites: v.faites, total: v.total, unite: 'pourcent' } }
        : { libelle, valeur: { faites: v.faites, total: v.total, unite: 'fiches' } },
    );

  const exporter = () =>
    p.occuper(async () => {
      try {
        p.onMessage(await exporterPaquetSync(p.appareilCourt, suivre('Export du paquet')));
      } catch {
        p.onMessage("L'opération n'a pas abouti. Réessayez.");
      } finally {
        setProgression(null);
      }
    });

  const importer = async (e: ChangeEvent<HTMLInputElement>) => {
    const fichier = e.target.files?.[0];
    // Reset so that choosing the same file again fires a change.
    e.target.value = '';
    if (!fichier) return;
    await p.occuper(async () => {
      const r = await importerPaquetSync(fichier, p.auteur, suivre('Import du paquet'));
      setProgression(null);
      if (r.conflits.length > 0) p.onConflits?.(r.conflits);
      p.onMessage(r.message);
    });
  };

  return (
    <div className="talven-actions talven-actions-paquet">
        <button type="button" className="talven-btn" data-testid="btn-exporter-paquet-sync" disabled={p.occupe} onClick={() => void exporter()}>
          <Icone nom="exporter" />
          Exporter paquet sync (.json)
        </button>
        <label className="talven-btn talven-btn-fichier" data-testid="label-importer-paquet-sync" aria-disabled={p.occupe}>
          <Icone nom="importer" />
          Importer paquet sync (.json)
          <input type="file" accept="application/json" data-testid="input-importer-paquet-sync" disabled={p.occupe} onChange={(e) => void importer(e)} />
        </label>
        <BarreProgression progression={progression?.valeur ?? null} libelle={progression?.libelle ?? ''} testId="progression-paquet-sync" />
    </div>
  );
}
