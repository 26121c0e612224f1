// Phone row action sheet.
export function FeuilleActions({ moduleId, libelle, peutEcrire, peutSupprimer, onOuvrir, onModifier, onApercu, onImprimer, onSupprimer, onFermer, libelleTicket, onTicket }: {
  moduleId: string;
  libelle: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onOuvrir: () => void;
  onModifier: () => void;
  onApercu: () => void;
  onImprimer: () => void;
  onSupprimer: () => void;
  onFermer: () => void;
  /** "Ticket 80 mm" or "Ticket 58 mm", for the records that have a receipt. */
  libelleTicket?: string;
  onTicket?: () => void;
}) {
  return (
    <div className="talven-voile talven-voile-feuille" onClick={onFermer}>
      <div
        className="talven-feuille-actions"
        role="dialog"
        aria-modal="true"
        aria-label={'Actions — ' + libelle}
        data-testid={'menu-actions-ligne-' + moduleId}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="talven-feuille-barre">
          <button type="button" className="talven-btn" data-testid="btn-retour-actions-ligne" onClick={onFermer}>
            Retour
          </button>
          <strong className="talven-feuille-titre">{libelle}</strong>
          <button type="button" className="talven-btn" data-testid="btn-fermer-actions-ligne" onClick={onFermer}>
            Fermer
          </button>
        </div>
        <button type="button" className="talven-feuille-item" data-testid={'action-ouvrir-' + moduleId} onClick={onOuvrir}>
          Ouvrir la fiche détaillée
        </button>
        {peutEcrire && (
          <button type="button" className="talven-feuille-item" data-testid={'modifier-ligne-' + moduleId} onClick={onModifier}>
            Modifier l'enregistrement
          </button>
        )}
        <button type="button" className="talven-feuille-item" data-testid={'action-pdf-ligne-' + moduleId} onClick={onApercu}>
          Consulter / PDF A4 interne
        </button>
        <button type="button" className="talven-feuille-item" onClick={onImprimer}>
          Imprimer A4
        </button>
        {onTicket && (
          <button type="button" className="talven-feuille-item" data-testid={'action-ticket-ligne-' + moduleId} onClick={onTicket}>
            {libelleTicket}
          </button>
        )}
        {peutSupprimer && (
          <button type="button" className="talven-feuille-item talven-feuille-danger" onClick={onSupprimer}>
            Supprimer
          </button>
        )}
      </div>
    </div>
  );
}
