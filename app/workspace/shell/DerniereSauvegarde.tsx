import { useEffect, useState } from 'react';

import { TABLE_META } from '../../records';
import { ligneDerniereSauvegarde, lireEtatSauvegarde, type EtatSauvegarde } from '../../sauvegarde';
import { useChangements } from '../../ui';

const SUIVIES = [TABLE_META];

/** The dashboard's line: the last backup's age, a warning after a week, and an automatic backup's failure. */
export function DerniereSauvegarde() {
  const [etat, setEtat] = useState<EtatSauvegarde | null>(null);
  const [lecture, setLecture] = useState(0);
  useChangements(SUIVIES, () => setLecture((n) => n + 1));
  useEffect(() => {
    let vivant = true;
    lireEtatSauvegarde().then(
      (e) => vivant && setEtat(e),
      () => undefined,
    );
    return () => {
      vivant = false;
    };
  }, [lecture]);
  if (!etat) return null;
  const { texte, alerte } = ligneDerniereSauvegarde(etat, Date.now());
  const echec = etat.echec && (etat.echec_le_ms ?? 0) > (etat.derniere_auto_ms ?? 0) ? etat.echec : '';
  return (
    <div className={alerte || echec ? 'talven-alert-info talven-alert-erreur' : 'talven-muet'} data-testid="derniere-sauvegarde" role={alerte || echec ? 'alert' : 'status'}>
      <span className="talven-alert-texte">
        {texte}
        {alerte && ' — pensez à sauvegarder vos données.'}
      </span>
      {echec && (
        <span className="talven-alert-texte" data-testid="echec-sauvegarde-auto">
          {' ' + echec}
        </span>
      )}
    </div>
  );
}
