import { useEffect, useState } from 'react';

import { Badge, Dialogue, Icone, useActionOccupee } from '../../ui';
import {
  conflitsEnAttente,
  enteteConflit,
  lignesConflit,
  resoudreConflit,
  retirerConflit,
  surConflits,
  titreConflits,
  versionDe,
  viderConflits,
  type ChoixConflit,
  type ClientConflitWifi,
  type Conflit,
  type ResultatResolution,
} from '../conflits';

/** The waiting conflicts, followed as they arrive and leave. */
export function useConflits(): readonly Conflit[] {
  const [liste, setListe] = useState(conflitsEnAttente);
  useEffect(() => {
    setListe(conflitsEnAttente());
    return surConflits(setListe);
  }, []);
  return liste;
}

/**
 * Shown by the shell while conflicts wait: the first one, side by side.
 * "Reporter" (and the back action, through the shell) drops them all; a tap
 * beside the dialog or Escape does not, since a collaborator's side of a LAN
 * conflict has already left the phone's queue and exists nowhere else.
 */
const garder = () => undefined;

export function DialogueConflits(p: {
  utilisateur: string;
  client?: ClientConflitWifi | null;
  onResolu: (r: ResultatResolution) => void;
}) {
  const liste = useConflits();
  const { occupe, executer } = useActionOccupee();
  const conflit = liste[0];
  if (!conflit) return null;
  const entete = enteteConflit(conflit);
  const choisir = (choix: ChoixConflit) =>
    executer(async () => {
      try {
        const r = await resoudreConflit(conflit, choix, p.utilisateur, p.client);
        retirerConflit(conflit);
        p.onResolu(r);
      } catch {
        // The conflict stays first; the buttons come back.
      }
    });
  return (
    <Dialogue titre={titreConflits(liste.length)} libelle="Résolution de conflit de synchronisation" testId="modal-conflits-sync" onFermer={garder}>
      <div className="talven-conflit">
        <div className="talven-conflit-entete">
          <span>
            {'Module : ' + entete.module + ' · Fiche ' + entete.fiche + ' · '}
            <Badge couleur="orange">{entete.badge}</Badge>
          </span>
          <button type="button" className="talven-btn" disabled={occupe} onClick={viderConflits}>
            <Icone nom="fermer" />
            Reporter
          </button>
        </div>
        <p>
          Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver :
          aucune donnée n&apos;est écrasée silencieusement.
        </p>
        <div className="talven-table-conteneur">
          <table className="talven-table" data-testid="table-conflit">
            <thead>
              <tr>
                <th>Champ</th>
                <th>{'Ma version locale (v' + versionDe(conflit.local) + ')'}</th>
                <th>{'Version distante / Maître (v' + versionDe(conflit.distant) + ')'}</th>
              </tr>
            </thead>
            <tbody>
              {lignesConflit(conflit).map((l) => (
                <tr key={l.cle} data-cle={l.cle} className={l.differe ? 'talven-conflit-different' : undefined}>
                  <td>{l.libelle}</td>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="talven-dialogue-actions">
          <button type="button" className="talven-btn" data-testid="conflit-prendre-distant" disabled={occupe} onClick={() => void choisir('distant')}>
            <Icone nom="importer" />
            Prendre la version distante
          </button>
          <button type="button" className="talven-btn talven-btn-primaire" data-testid="conflit-garder-local" disabled={occupe} onClick={() => void choisir('local')}>
            <Icone nom="check" />
            Garder ma version locale
          </button>
        </div>
      </div>
    </Dialogue>
  );
}
