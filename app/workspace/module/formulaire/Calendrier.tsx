import { useState } from 'react';
import { analyserDate } from '../../../records';
import { ANNEE_MAX, ANNEE_MIN, JOURS_SEMAINE, MOIS, borneAnnee, grilleMois, texteDate } from './calendrier';

const ANNEES = Array.from({ length: ANNEE_MAX - ANNEE_MIN + 1 }, (_, i) => ANNEE_MIN + i);

export function Calendrier({
  id,
  libelle,
  valeur,
  onChoisir,
  onAujourdhui,
  onSysteme,
  onFermer,
}: {
  id: string;
  libelle: string;
  valeur: string;
  onChoisir: (texte: string) => void;
  onAujourdhui: () => void;
  onSysteme: () => void;
  onFermer: () => void;
}) {
  const valide = analyserDate(valeur);
  const [depart] = useState(() => {
    if (valide.iso) {
      const [a, m] = valide.iso.split('-').map(Number);
      return { annee: borneAnnee(a), mois: m - 1 };
    }
    const t = new Date();
    return { annee: borneAnnee(t.getFullYear()), mois: t.getMonth() };
  });
  const [annee, setAnnee] = useState(depart.annee);
  const [mois, setMois] = useState(depart.mois);
  const choisie = valide.iso ? valide.iso.split('-').map(Number) : null;

  return (
    <div
      className="talven-cal-popover"
      role="dialog"
      aria-label={'Calendrier ' + libelle}
      data-testid={'calendrier-popover-' + id}
    >
      <div className="talven-cal-tete">
        <button
          type="button"
          className="talven-btn talven-cal-saut"
          title="Reculer de 10 ans"
          data-testid={'cal-decennie-moins-' + id}
          onClick={() => setAnnee((a) => borneAnnee(a - 10))}
        >
          -10a
        </button>
        <select
          aria-label="Mois"
          data-testid={'cal-mois-' + id}
          value={mois}
          onChange={(e) => setMois(Number(e.target.value))}
        >
          {MOIS.map((nom, i) => (
            <option key={nom} value={i}>
              {nom}
            </option>
          ))}
        </select>
        <select
          aria-label="Année"
          data-testid={'cal-annee-' + id}
          value={annee}
          onChange={(e) => setAnnee(Number(e.target.value))}
        >
          {ANNEES.map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <button
          type="button"
          className="talven-btn talven-cal-saut"
          title="Avancer de 10 ans"
          data-testid={'cal-decennie-plus-' + id}
          onClick={() => setAnnee((a) => borneAnnee(a + 10))}
        >
          +10a
        </button>
      </div>
      <div className="talven-cal-grille">
        {JOURS_SEMAINE.map((j) => (
          <span key={j} className="talven-cal-jour-semaine">
            {j}
          </span>
        ))}
        {grilleMois(annee, mois).map((jour, i) =>
          jour === null ? (
            <span key={'b' + i} />
          ) : (
            <button
              key={jour}
              type="button"
              className={
                'talven-cal-jour' +
                (choisie && choisie[0] === annee && choisie[1] === mois + 1 && choisie[2] === jour ? ' choisi' : '')
              }
              onClick={() => onChoisir(texteDate(jour, mois, annee))}
            >
              {jour}
            </button>
          ),
        )}
      </div>
      <div className="talven-cal-pied">
        <button type="button" className="talven-btn" onClick={onAujourdhui}>
          Aujourd'hui
        </button>
        <button type="button" className="talven-btn" title="Sélecteur système" onClick={onSysteme}>
          Système
        </button>
        <button type="button" className="talven-btn" onClick={onFermer}>
          Fermer
        </button>
      </div>
    </div>
  );
}
