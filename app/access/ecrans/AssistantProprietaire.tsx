import { useEffect, useState, type FormEvent } from 'react';

import {
  CLE_LOCALE_ASSISTANT_DRAFT,
  NOM_PRODUIT,
  PAYS,
  libellePays,
  paysParCode,
  type ProfilOrganisation,
} from '../../records';
import { ecrireCle, lireCle, retirerCle, stockageLocal, useActionOccupee } from '../../ui';
import { ecrireBrouillon, lireBrouillon, profilDeAssistant, verifierAssistant, type BrouillonAssistant } from '../assistant';
import { filtrerPin } from '../comptes';

export function AssistantProprietaire({
  onCreer,
}: {
  /** Creates the account and opens the session; rejects with a French message. */
  onCreer: (identifiant: string, pin: string, profil: ProfilOrganisation) => Promise<void>;
}) {
  const [brouillon, setBrouillon] = useState<BrouillonAssistant>(() =>
    lireBrouillon(lireCle(stockageLocal(), CLE_LOCALE_ASSISTANT_DRAFT)),
  );
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const { occupe, executer } = useActionOccupee();
  const [modifie, setModifie] = useState(false);

  useEffect(() => {
    // Nothing is written before the first change, so an untouched screen leaves no draft.
    if (modifie) ecrireCle(stockageLocal(), CLE_LOCALE_ASSISTANT_DRAFT, ecrireBrouillon(brouillon));
  }, [brouillon, modifie]);

  const changer = <K extends keyof BrouillonAssistant>(cle: K, valeur: BrouillonAssistant[K]) => {
    setModifie(true);
    setBrouillon((b) => ({ ...b, [cle]: valeur }));
  };

  const soumettre = async (e?: FormEvent) => {
    e?.preventDefault();
    if (occupe) return;
    const refus = verifierAssistant(brouillon.identifiant, pin);
    if (refus) {
      setErreur(refus);
      return;
    }
    setErreur('');
    await executer(async () => {
      try {
        await onCreer(brouillon.identifiant.trim(), pin, profilDeAssistant(brouillon, paysParCode(brouillon.paysCode)));
        retirerCle(stockageLocal(), CLE_LOCALE_ASSISTANT_DRAFT);
      } catch (err) {
        setErreur(err instanceof Error && err.message ? err.message : "La création du compte n'a pas abouti.");
      }
    });
  };

  return (
    <main className="talven-ecran-acces" data-testid="ecran-assistant">
      <form className="talven-carte talven-carte-acces talven-carte-assistant" onSubmit={soumettre} noValidate>
        <h1 className="talven-titre-acces" title={NOM_PRODUIT}>
          {NOM_PRODUIT}
        </h1>
        <p className="talven-sous-titre">Initialisation de l&apos;appareil maître</p>
        <p className="talven-etapes" aria-hidden="true">
          <span className={brouillon.etape === 1 ? 'actif' : ''}>1. Compte</span>
          <span className={brouillon.etape === 2 ? 'actif' : ''}>2. Structure</span>
        </p>
        {brouillon.etape === 1 ? (
          <>
            <div className="talven-champ-bloc">
              <label htmlFor="as-id">Identifiant du Propriétaire *</label>
              <input
                id="as-id"
                data-testid="champ-identifiant"
                autoComplete="username"
                value={brouillon.identifiant}
                onChange={(e) => changer('identifiant', e.target.value)}
              />
            </div>
            <div className="talven-champ-bloc">
              <label htmlFor="as-pin">Code PIN personnel (6 chiffres) *</label>
              <input
                id="as-pin"
                data-testid="champ-pin"
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                value={pin}
                onChange={(e) => setPin(filtrerPin(e.target.value))}
              />
            </div>
            <div className="talven-champ-bloc">
              <label htmlFor="as-pays">Pays et devise (CFA / RDC hors ligne) *</label>
              <select id="as-pays" data-testid="champ-pays" value={brouillon.paysCode} onChange={(e) => changer('paysCode', e.target.value)}>
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libellePays(p)}
                  </option>
                ))}
              </select>
            </div>
          </>
        ) : (
          <>
            <div className="talven-ligne-assistant">
              <div className="talven-champ-bloc" style={{ flexBasis: '65%' }}>
                <label htmlFor="as-org">Nom de votre structure</label>
                <input id="as-org" value={brouillon.nomOrganisme} onChange={(e) => changer('nomOrganisme', e.target.value)} />
              </div>
              <div className="talven-champ-bloc" style={{ flexBasis: '35%' }}>
                <label htmlFor="as-ville">Ville de signature</label>
                <input id="as-ville" value={brouillon.villeSignature} onChange={(e) => changer('villeSignature', e.target.value)} />
              </div>
            </div>
            <div className="talven-ligne-assistant">
              <div className="talven-champ-bloc" style={{ flexBasis: '60%' }}>
                <label htmlFor="as-sign">Nom complet du signataire</label>
                <input id="as-sign" value={brouillon.signataireNom} onChange={(e) => changer('signataireNom', e.target.value)} />
              </div>
              <div className="talven-champ-bloc" style={{ flexBasis: '40%' }}>
                <label htmlFor="as-fonc">Fonction du signataire</label>
                <input id="as-fonc" value={brouillon.signataireFonction} onChange={(e) => changer('signataireFonction', e.target.value)} />
              </div>
            </div>
          </>
        )}
        {erreur && (
          <p className="talven-erreur" role="alert">
            {erreur}
          </p>
        )}
        <div className="talven-actions talven-actions-assistant">
          {brouillon.etape === 1 ? (
            <button type="button" className="talven-btn" onClick={() => changer('etape', 2)}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="talven-btn" onClick={() => changer('etape', 1)}>
              Précédent
            </button>
          )}
          <button type="submit" className="talven-btn talven-btn-primaire" data-testid="bouton-creer-proprietaire" disabled={occupe}>
            {occupe ? 'Création sécurisée…' : 'Créer le compte et démarrer'}
          </button>
        </div>
      </form>
    </main>
  );
}
