import { Dialogue } from '../../ui';

export function DialogueSuppression({ libelle, onAnnuler, onConfirmer }: {
  libelle: string;
  onAnnuler: () => void;
  onConfirmer: () => void;
}) {
  return (
    <Dialogue
      titre="Confirmer la suppression"
      libelle="Confirmer la suppression"
      onFermer={onAnnuler}
      actions={
        <>
          <button type="button" className="talven-btn" onClick={onAnnuler}>
            Annuler
          </button>
          <button type="button" className="talven-btn talven-btn-danger" data-testid="confirmer-suppression" onClick={onConfirmer}>
            Confirmer la suppression
          </button>
        </>
      }
    >
      <p>
        Voulez-vous supprimer définitivement <strong>{libelle}</strong> ? Cette opération est enregistrée dans le journal
        d'audit SHA-256.
      </p>
    </Dialogue>
  );
}

export function DialogueQuitterFormulaire({ onContinuer, onAbandonner, onEnregistrer }: {
  onContinuer: () => void;
  onAbandonner: () => void;
  onEnregistrer: () => void;
}) {
  return (
    <Dialogue
      titre="Modifications non enregistrées"
      libelle="Modifications non enregistrées"
      testId="modal-protection-saisie"
      onFermer={onContinuer}
      actions={
        <>
          <button type="button" className="talven-btn" data-testid="btn-continuer-saisie" onClick={onContinuer}>
            Continuer la saisie
          </button>
          <button type="button" className="talven-btn talven-btn-danger" data-testid="btn-abandonner-saisie" onClick={onAbandonner}>
            Abandonner
          </button>
          <button type="button" className="talven-btn talven-btn-primaire" data-testid="btn-enregistrer-quitter" onClick={onEnregistrer}>
            Enregistrer
          </button>
        </>
      }
    >
      <p>
        Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
        modifications ?
      </p>
    </Dialogue>
  );
}
