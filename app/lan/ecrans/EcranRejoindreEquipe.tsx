import { useEffect, useState, type FormEvent } from 'react';
import { prechaufferEmpreintes } from '../../access';

import { NOM_PRODUIT } from '../../records';
import { Icone, useActionOccupee } from '../../ui';
import type { ReponseJson } from '../client/http';
import { libelleAppareilCollaborateur, MESSAGES_CLIENT } from '../client/messages';
import { ACCES_INITIAL, seConnecter, validerInvitation, type EtatAcces, type SaisieConnexion } from '../client/rejoindre';

type Onglet = 'invitation' | 'connexion';

const ONGLETS: readonly { onglet: Onglet; testId: string; icone: string; libelle: string }[] = [
  { onglet: 'invitation', testId: 'onglet-rejoindre-invite', icone: 'equipe', libelle: "Code d'invitation (15 min)" },
  { onglet: 'connexion', testId: 'onglet-connexion-directe', icone: 'cadenas', libelle: 'Connexion directe' },
];

const chiffres = (texte: string) => texte.replace(/\D/g, '').slice(0, 6);

const SAISIE_VIDE: SaisieConnexion = {
  identifiant: '',
  pin: '',
  motDePasse: '',
  nouveauMotDePasse: '',
  confirmationMotDePasse: '',
  nouveauPin: '',
  confirmationPin: '',
};

/**
 * A collaborator's way in: an invitation code (then the first-access
 * personalisation), or a direct login with identifier and PIN. The shell
 * hands the successful login answer on to the session.
 */
export function EcranRejoindreEquipe(p: { structureNom?: string; inviteParam: string; message: string; onConnecte: (reponse: ReponseJson) => void }) {
  const [onglet, setOnglet] = useState<Onglet>('invitation');
  const [code, setCode] = useState(() => chiffres(p.inviteParam));
  const [acces, setAcces] = useState<EtatAcces>(ACCES_INITIAL);
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(p.message);
  const verification = useActionOccupee();
  const connexion = useActionOccupee();
  const libelle = libelleAppareilCollaborateur();

  // A first access makes four digests at once; on plain http they run in
  // workers, which start and compile while the collaborator types.
  useEffect(() => {
    prechaufferEmpreintes(4).catch(() => undefined);
  }, []);

  const changer = (champ: keyof SaisieConnexion, valeur: string) => setSaisie((s) => ({ ...s, [champ]: valeur }));

  const choisirOnglet = (o: Onglet) => {
    setOnglet(o);
    setErreur('');
    if (o === 'connexion') setAcces((a) => ({ ...a, sel: '', code: '', premierAcces: false, aMotDePasse: true }));
  };

  const verifierCode = (e: FormEvent) => {
    e.preventDefault();
    void verification.executer(async () => {
      const r = await validerInvitation(code, libelle);
      if (!r.ok) {
        setErreur(r.erreur);
        return;
      }
      setAcces(r.acces);
      setSaisie((s) => ({ ...s, identifiant: r.acces.identifiant }));
      setInfo(r.info);
      setErreur('');
      setOnglet('connexion');
    });
  };

  const connecter = (e: FormEvent) => {
    e.preventDefault();
    void connexion.executer(async () => {
      const r = await seConnecter(saisie, acces, libelle);
      setAcces(r.acces);
      if (r.reponse) {
        setErreur('');
        p.onConnecte(r.reponse);
      } else setErreur(r.erreur ?? '');
    });
  };

  const premier = acces.premierAcces;
  const champ = (id: keyof SaisieConnexion, testId: string, etiquette: string, pin: boolean) => (
    <div className="talven-champ-bloc">
      <label htmlFor={'rj-' + id}>{etiquette}</label>
      <input
        id={'rj-' + id}
        data-testid={testId}
        type="password"
        inputMode={pin ? 'numeric' : undefined}
        placeholder={pin ? '••••••' : undefined}
        autoComplete={id === 'pin' || id === 'motDePasse' ? 'current-password' : 'new-password'}
        value={saisie[id]}
        onChange={(ev) => changer(id, pin ? chiffres(ev.target.value) : ev.target.value)}
      />
    </div>
  );

  return (
    <main className="talven-ecran-acces" data-testid="ecran-rejoindre-equipe">
      <div className="talven-carte talven-carte-acces talven-carte-rejoindre">
        <div className="talven-tete-verrou">
          <img src="medias/logos/favicon.svg" alt="" className="talven-logo-rejoindre" />
          <span className="talven-puce-editeur">
            <img src="medias/logos/logo-atelier-mobile-hdr.svg" alt="TALVEN" />
          </span>
          <h1 className="talven-titre-verrou">{onglet === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}</h1>
          <p className="talven-raison-verrou">{NOM_PRODUIT + ' · ' + (p.structureNom || MESSAGES_CLIENT.reseauLocalEquipe)}</p>
        </div>
        <div className="talven-onglets talven-onglets-rejoindre" role="tablist">
          {ONGLETS.map((o) => (
            <button
              key={o.onglet}
              type="button"
              role="tab"
              aria-selected={onglet === o.onglet}
              className={'talven-btn' + (onglet === o.onglet ? ' talven-btn-primaire' : '')}
              data-testid={o.testId}
              onClick={() => choisirOnglet(o.onglet)}
            >
              <Icone nom={o.icone} />
              {o.libelle}
            </button>
          ))}
        </div>
        {info && (
          <p className="talven-alert-info talven-alert-texte" data-testid="info-rejoindre">
            {info}
          </p>
        )}
        {erreur && (
          <p className="talven-erreur" role="alert" data-testid="erreur-rejoindre">
            {erreur}
          </p>
        )}
        {onglet === 'invitation' ? (
          <form data-testid="form-rejoindre-code" onSubmit={verifierCode} noValidate>
            <p>
              Saisissez le code d&apos;invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l&apos;appareil maître.
            </p>
            <div className="talven-champ-bloc">
              <label htmlFor="rj-code">Code d&apos;invitation à 6 chiffres *</label>
              <input
                id="rj-code"
                data-testid="wifi-input-code"
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder="000000"
                value={code}
                onChange={(e) => setCode(chiffres(e.target.value))}
              />
            </div>
            <button
              type="submit"
              className="talven-btn talven-btn-primaire talven-btn-bloc"
              data-testid="btn-verifier-invitation-wifi"
              disabled={verification.occupe}
            >
              <Icone nom="check" />
              {verification.occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form data-testid="form-connexion-collaborateur" onSubmit={connecter} noValidate>
            {acces.nom && (
              <p>
                {'Collaborateur : '}
                <strong>{acces.nom}</strong>
              </p>
            )}
            <div className="talven-champ-bloc">
              <label htmlFor="rj-identifiant">Identifiant collaborateur *</label>
              <input
                id="rj-identifiant"
                data-testid="wifi-login-identifiant"
                autoComplete="username"
                readOnly={acces.code !== ''}
                value={saisie.identifiant}
                onChange={(e) => {
                  changer('identifiant', e.target.value);
                  setAcces((a) => ({ ...a, sel: '' }));
                }}
              />
            </div>
            {acces.aMotDePasse &&
              champ('motDePasse', 'wifi-login-mdp', premier ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *', false)}
            {champ('pin', 'wifi-login-pin', premier ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *', true)}
            {premier && (
              <fieldset className="talven-bloc-premier-acces" data-testid="bloc-personnalisation-premier-acces">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                {champ('nouveauMotDePasse', 'wifi-new-mdp', 'Nouveau mot de passe personnel (6+ car.) *', false)}
                {champ('confirmationMotDePasse', 'wifi-new-mdp-confirm', 'Confirmer le nouveau mot de passe *', false)}
                {champ('nouveauPin', 'wifi-new-pin', 'Nouveau PIN (6 chiffres) *', true)}
                {champ('confirmationPin', 'wifi-new-pin-confirm', 'Confirmer le nouveau PIN *', true)}
              </fieldset>
            )}
            <button
              type="submit"
              className="talven-btn talven-btn-primaire talven-btn-bloc"
              data-testid="btn-connexion-collaborateur-wifi"
              disabled={connexion.occupe}
            >
              <Icone nom="cadenas" />
              {connexion.occupe
                ? 'Authentification sécurisée...'
                : premier
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </div>
    </main>
  );
}
