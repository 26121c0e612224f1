import { useState } from 'react';

import { libelleRole, type Compte, type Droits } from '../../access';
import type { CompteAlertes } from '../../rapports';
import { MODULES, paysParCode, type ProfilOrganisation } from '../../records';
import { Badge, CarteMessage, Icone, useActionOccupee } from '../../ui';
import { DerniereSauvegarde } from './DerniereSauvegarde';

export function TableauDeBord(p: {
  profil: ProfilOrganisation;
  compte: Compte;
  droits: Droits;
  /** null until the first count has arrived. */
  compteurs: Record<string, number> | null;
  appareilCourt: string;
  modeCollaborateur: boolean;
  /** Collaborator mode: whether the owner's computer answered last time. */
  enLigne?: boolean;
  telephone: boolean;
  onChargerExemples: () => Promise<void>;
  onModule: (id: string) => void;
  onAide: () => void;
  alertes?: CompteAlertes | null;
  onAlerte?: (liste: 'rapport-retard' | 'rapport-a-commander') => void;
}) {
  const { occupe, executer } = useActionOccupee();
  const [erreur, setErreur] = useState('');
  const connus = p.compteurs !== null;
  const total = MODULES.reduce((s, m) => s + (p.compteurs?.[m.id] ?? 0), 0);
  const pays = paysParCode(p.profil.paysCode).nom;
  const role = libelleRole(p.compte.role);

  const charger = () =>
    executer(async () => {
      try {
        await p.onChargerExemples();
        setErreur('');
      } catch {
        setErreur("Les exemples n'ont pas pu être chargés. Réessayez.");
      }
    });

  return (
    <section className="talven-accueil" data-testid="accueil">
      <div className="talven-accueil-tete">
        <div>
          <h1 className="talven-accueil-titre">{'Tableau de bord — ' + p.profil.nomOrganisme}</h1>
          {p.telephone ? (
            <div className="talven-puces">
              <span className="talven-puce">{pays + ' · ' + p.profil.devise}</span>
              <span className="talven-puce">{p.compte.nom_complet + ' (' + role + ')'}</span>
            </div>
          ) : (
            <p className="talven-muet talven-ligne-session">
              {pays + ' · ' + p.profil.devise + ' · Session : '}
              <strong>{p.compte.nom_complet}</strong>
              {' (' + role + ')'}
            </p>
          )}
        </div>
        <div className="talven-actions">
          {connus && total === 0 && !p.modeCollaborateur && p.droits.peutEcrire && (
            <button type="button" className="talven-btn talven-btn-primaire" data-testid="charger-exemples-accueil" disabled={occupe} onClick={charger}>
              <Icone nom="ajouter" />
              {occupe ? 'Chargement…' : 'Charger des exemples (5 modules)'}
            </button>
          )}
          <button type="button" className="talven-btn" onClick={p.onAide}>
            <Icone nom="aide" />
            Guide interactif
          </button>
        </div>
      </div>
      <CarteMessage message={erreur} variante="erreur" onFermer={() => setErreur('')} />
      {!p.modeCollaborateur && p.droits.peutGererParametres && <DerniereSauvegarde />}
      {p.alertes && p.onAlerte && (p.alertes.retard > 0 || p.alertes.aCommander > 0) && (
        <div className="talven-alertes">
          {p.alertes.retard > 0 && (
            <button type="button" className="talven-alerte-carte" data-testid="alerte-retard" onClick={() => p.onAlerte?.('rapport-retard')}>
              {`Réparations en retard (${p.alertes.retard})`}
            </button>
          )}
          {p.alertes.aCommander > 0 && (
            <button type="button" className="talven-alerte-carte" data-testid="alerte-a-commander" onClick={() => p.onAlerte?.('rapport-a-commander')}>
              {`Pièces à commander (${p.alertes.aCommander})`}
            </button>
          )}
        </div>
      )}
      <div className="talven-kpis">
        <div className="talven-kpi">
          <span className="talven-kpi-libelle">Total enregistrements</span>
          <strong className="talven-kpi-valeur" data-testid="kpi-total-fiches">
            {connus ? total : '…'}
          </strong>
        </div>
        <div className="talven-kpi">
          <span className="talven-kpi-libelle">Modules intégrés</span>
          <strong className="talven-kpi-valeur">{MODULES.length}</strong>
        </div>
        {p.modeCollaborateur ? (
          <div className="talven-kpi">
            <span className="talven-kpi-libelle">Mode collaborateur</span>
            <strong className="talven-kpi-valeur talven-mono">{p.enLigne === false ? 'Hors ligne' : 'Wi-Fi synchronisé'}</strong>
          </div>
        ) : (
          <div className="talven-kpi">
            <span className="talven-kpi-libelle">ID court appareil</span>
            <strong className="talven-kpi-valeur talven-mono">{p.appareilCourt || '…'}</strong>
          </div>
        )}
      </div>
      <h2 className="talven-accueil-sous-titre">Accès rapide aux cinq modules</h2>
      <div className="talven-acces-rapide">
        {MODULES.map((m) => (
          <button key={m.id} type="button" className="talven-acces-module" onClick={() => p.onModule(m.id)}>
            <span className="talven-acces-icone">
              <Icone nom={m.icone} taille={22} />
            </span>
            <span className="talven-acces-nom">{p.telephone ? m.nomCourt : m.nom}</span>
            <Badge couleur="gris">{p.compteurs?.[m.id] ?? 0}</Badge>
          </button>
        ))}
      </div>
    </section>
  );
}
