// Orientation of printed documents per kind, shared by every account of the computer.
import { useState } from 'react';
import { enregistrerOrientation, lireOrientations, reinitialiserOrientations, type TypeDocument } from '../../documents';
import { SelecteurOrientation } from '../module';
import { stockageLocal } from '../../ui';

const TYPES: readonly { type: TypeDocument; libelle: string }[] = [
  { type: 'fiche', libelle: "Fiche d'un enregistrement" },
  { type: 'liste', libelle: 'Listes et états' },
  { type: 'vierge', libelle: 'Fiche vierge de saisie' },
];

export const MESSAGE_ORIENTATIONS_REINITIALISEES =
  'Orientations réinitialisées : fiches en portrait, listes et fiches vierges en paysage.';

/** Mounted afresh on each visit of the screen, so it shows what storage holds now. */
export function SectionOrientation({ onMessage }: { onMessage: (m: string) => void }) {
  const [orientations, setOrientations] = useState(() => lireOrientations(stockageLocal()));
  return (
    <div id="param-orientation" className="talven-carte" data-testid="param-orientation">
      <h2>Orientation des documents imprimés et PDF</h2>
      {TYPES.map(({ type, libelle }) => (
        <div key={type} className="talven-champ-bloc">
          <span>{libelle}</span>
          <SelecteurOrientation
            valeur={orientations[type]}
            type={type}
            prefixe={'param-orientation-' + type}
            onChange={(o) => setOrientations(enregistrerOrientation(stockageLocal(), type, o))}
          />
        </div>
      ))}
      <button
        type="button"
        className="talven-btn"
        data-testid="btn-reinitialiser-orientations"
        onClick={() => {
          setOrientations(reinitialiserOrientations(stockageLocal()));
          onMessage(MESSAGE_ORIENTATIONS_REINITIALISEES);
        }}
      >
        Réinitialiser les orientations
      </button>
    </div>
  );
}
