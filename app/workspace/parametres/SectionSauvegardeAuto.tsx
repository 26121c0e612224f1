import { useEffect, useState, type FormEvent } from 'react';

import { choisirDossierSauvegardeAuto, dossierSauvegardeAuto, sauvegardeAutoPossible, texteErreur } from '../../host';
import { GARDER_PAR_DEFAUT, activerSauvegardeAuto, desactiverSauvegardeAuto, lireReglageSauvegardeAuto } from '../../sauvegarde';
import { CarteMessage, useActionOccupee } from '../../ui';

/**
 * Automatic encrypted backups: the pass-phrase typed twice (never kept: the
 * key derived from it is), the folder picked in the host's own dialog, and how
 * many files to keep.
 */
export function SectionSauvegardeAuto() {
  const possible = sauvegardeAutoPossible();
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [nombre, setNombre] = useState(String(GARDER_PAR_DEFAUT));
  const [dossier, setDossier] = useState('');
  const [actif, setActif] = useState(false);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean }>({ texte: '', erreur: false });
  const { occupe, executer } = useActionOccupee();

  useEffect(() => {
    let vivant = true;
    lireReglageSauvegardeAuto().then(
      (r) => {
        if (!vivant) return;
        setActif(!!r?.actif);
        if (r?.garder) setNombre(String(r.garder));
      },
      () => undefined,
    );
    if (possible) {
      dossierSauvegardeAuto().then(
        (d) => vivant && d && setDossier(d.dossier),
        () => undefined,
      );
    }
    return () => {
      vivant = false;
    };
  }, [possible]);

  const choisirDossier = () =>
    executer(async () => {
      try {
        const d = await choisirDossierSauvegardeAuto();
        if (d) setDossier(d.dossier);
      } catch (e) {
        setMessage({ texte: texteErreur(e), erreur: true });
      }
    });

  const activer = (e: FormEvent) => {
    e.preventDefault();
    void executer(async () => {
      const r = await activerSauvegardeAuto(phrase, confirmation, nombre);
      setMessage({ texte: r.message, erreur: !r.ok });
      if (r.ok) {
        setActif(true);
        setPhrase('');
        setConfirmation('');
      }
    });
  };

  const desactiver = () =>
    executer(async () => {
      setMessage({ texte: await desactiverSauvegardeAuto(), erreur: false });
      setActif(false);
    });

  return (
    <form className="talven-carte" data-testid="section-sauvegarde-auto" onSubmit={activer} aria-busy={occupe}>
      <h2>Sauvegarde automatique</h2>
      {possible ? (
        <p className="talven-muet" data-testid="etat-sauvegarde-auto">
          {actif
            ? 'Active : une sauvegarde chiffrée par jour, écrite après une minute sans activité.'
            : 'Inactive. Une sauvegarde chiffrée sera écrite chaque jour, après une minute sans activité.'}
        </p>
      ) : (
        <p className="talven-muet">Les sauvegardes automatiques sont écrites par l&apos;application de bureau.</p>
      )}
      <div className="talven-grille-champs">
        <div className="talven-champ-bloc">
          <label htmlFor="phrase-auto">Phrase secrète *</label>
          <input
            id="phrase-auto"
            type="password"
            autoComplete="new-password"
            data-testid="input-phrase-auto"
            placeholder="6 caractères minimum"
            value={phrase}
            disabled={!possible || occupe}
            onChange={(e) => setPhrase(e.target.value)}
          />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="phrase-auto-confirmation">Confirmer la phrase secrète *</label>
          <input
            id="phrase-auto-confirmation"
            type="password"
            autoComplete="new-password"
            data-testid="input-phrase-auto-confirmation"
            value={confirmation}
            disabled={!possible || occupe}
            onChange={(e) => setConfirmation(e.target.value)}
          />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="nombre-auto">Fichiers à garder</label>
          <input
            id="nombre-auto"
            inputMode="numeric"
            data-testid="input-nombre-auto"
            value={nombre}
            disabled={!possible || occupe}
            onChange={(e) => setNombre(e.target.value)}
          />
        </div>
        <div className="talven-champ-bloc">
          <span>Dossier</span>
          <button type="button" className="talven-btn" data-testid="btn-dossier-auto" disabled={!possible || occupe} onClick={choisirDossier}>
            Choisir le dossier…
          </button>
          <span className="talven-muet talven-coupe" data-testid="dossier-auto">
            {dossier}
          </span>
        </div>
      </div>
      <div className="talven-actions">
        <button type="submit" className="talven-btn talven-btn-primaire" data-testid="btn-activer-auto" disabled={!possible || occupe}>
          {actif ? 'Changer la phrase et enregistrer' : 'Activer la sauvegarde automatique'}
        </button>
        {actif && (
          <button type="button" className="talven-btn" data-testid="btn-desactiver-auto" disabled={occupe} onClick={desactiver}>
            Désactiver
          </button>
        )}
      </div>
      <CarteMessage message={message.texte} variante={message.erreur ? 'erreur' : 'succes'} testId="message-sauvegarde-auto" onFermer={() => setMessage({ texte: '', erreur: false })} />
    </form>
  );
}
