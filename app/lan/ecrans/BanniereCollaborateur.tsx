import { libelleRole } from '../../access';
import { Icone } from '../../ui';
import { MESSAGES_CLIENT } from '../client/messages';

/** Above the workspace on a collaborator's device: the link's state, who is connected, what waits to be sent. */
export function BanniereCollaborateur(p: {
  enLigne: boolean;
  nom: string;
  role: string;
  enAttente: number;
  onSynchroniser: () => void;
  onDeconnexion: () => void;
}) {
  return (
    <div className={'talven-banniere-wifi' + (p.enLigne ? '' : ' hors-ligne')} data-testid="banniere-wifi-secondaire">
      <span className="talven-banniere-wifi-texte">
        <strong data-testid="statut-wifi-secondaire">{p.enLigne ? MESSAGES_CLIENT.enLigne : MESSAGES_CLIENT.horsLigne}</strong>
        {' · ' + p.nom + ' (' + libelleRole(p.role) + ')'}
        {p.enAttente > 0 && <span data-testid="compteur-brouillons-wifi">{' · ' + p.enAttente + ' opération(s) en attente'}</span>}
      </span>
      <span className="talven-banniere-wifi-actions">
        <button type="button" className="talven-btn" data-testid="btn-sync-wifi-maintenant" onClick={p.onSynchroniser}>
          <Icone nom="partage" />
          Synchroniser
        </button>
        <button type="button" className="talven-btn talven-btn-danger" data-testid="btn-deconnexion-wifi" onClick={p.onDeconnexion}>
          <Icone nom="cadenas" />
          Déconnexion
        </button>
      </span>
    </div>
  );
}
