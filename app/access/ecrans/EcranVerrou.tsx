import { useEffect, useLayoutEffect, useRef, useState, type FormEvent } from 'react';

import { NOM_PRODUIT } from '../../records';
import { ajusterTitre, BORNES_VERROU, Icone, titreDepuisElement, useActionOccupee } from '../../ui';
import { filtrerPin, type Compte } from '../comptes';
import { verifierDeverrouillage } from '../operations';
import { comptesActifs, identifiantInitial, RAISON_DEFAUT, statutPin } from '../verrou';

export function EcranVerrou({
  comptes,
  raison,
  onOuvrir,
}: {
  comptes: readonly Compte[];
  raison: string;
  onOuvrir: (compte: Compte) => void;
}) {
  const actifs = comptesActifs(comptes);
  const [identifiant, setIdentifiant] = useState(() => identifiantInitial(comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const { occupe: enCours, executer } = useActionOccupee();
  const titre = useRef<HTMLHeadingElement>(null);
  const champPin = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const ajuster = () => titre.current && ajusterTitre(titreDepuisElement(titre.current), BORNES_VERROU);
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, []);

  useEffect(() => {
    champPin.current?.focus();
  }, []);

  const deverrouiller = async (e?: FormEvent) => {
    e?.preventDefault();
    await executer(async () => {
      try {
        const r = await verifierDeverrouillage(comptes, identifiant, pin);
        if (r.ok) {
          setErreur('');
          onOuvrir(r.compte);
          return;
        }
        setErreur(r.message);
        if (r.viderPin) setPin('');
      } catch {
        setErreur('Vérification impossible sur cet appareil. Veuillez réessayer.');
      }
    });
  };

  const n = pin.length;
  return (
    <main className="talven-ecran-acces" data-testid="ecran-connexion">
      <form className="talven-carte talven-carte-acces talven-carte-verrou" onSubmit={deverrouiller} noValidate>
        <div className="talven-tete-verrou">
          <img src="medias/logos/favicon.svg" alt="" className="talven-logo-verrou" />
          <span className="talven-puce-editeur">
            <img src="medias/logos/logo-atelier-mobile-hdr.svg" alt="TALVEN" />
          </span>
          <h1 ref={titre} className="talven-titre-verrou">
            {NOM_PRODUIT}
          </h1>
          <p className="talven-raison-verrou">{raison || RAISON_DEFAUT}</p>
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="vr-compte">Compte *</label>
          {actifs.length > 1 ? (
            <select
              id="vr-compte"
              data-testid="login-identifiant"
              value={identifiant}
              onChange={(e) => {
                setIdentifiant(e.target.value);
                setErreur('');
              }}
            >
              {actifs.map((c) => (
                <option key={c.id} value={c.identifiant}>
                  {c.nom_complet + ' (' + c.identifiant + ')'}
                </option>
              ))}
            </select>
          ) : (
            <input
              id="vr-compte"
              data-testid="login-identifiant"
              autoComplete="username"
              value={identifiant}
              onChange={(e) => {
                setIdentifiant(e.target.value);
                setErreur('');
              }}
            />
          )}
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="vr-pin">Code PIN (6 chiffres) *</label>
          <input
            id="vr-pin"
            ref={champPin}
            data-testid="login-pin"
            type="password"
            inputMode="numeric"
            autoComplete="current-password"
            placeholder="••••••"
            value={pin}
            onChange={(e) => {
              setPin(filtrerPin(e.target.value));
              setErreur('');
            }}
          />
        </div>
        <div className="talven-points-pin" aria-live="polite">
          <span className="talven-points" aria-hidden="true">
            {[0, 1, 2, 3, 4, 5].map((i) => (
              <span key={i} className={'talven-point' + (i < n ? ' plein' : '')} />
            ))}
          </span>
          <span className="talven-statut-pin">{statutPin(pin, enCours)}</span>
        </div>
        {erreur && (
          <p className="talven-erreur" role="alert">
            {erreur}
          </p>
        )}
        <button type="submit" className="talven-btn talven-btn-primaire talven-btn-bloc" data-testid="bouton-deverrouiller" disabled={enCours}>
          <Icone nom="cadenas" />
          {enCours ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
