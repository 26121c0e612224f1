// Phone bar over a form or a detail: back, title, and close.
export function BarreContextuelle({ titre, libelleDroite, onRetour }: {
  titre: string;
  libelleDroite: string;
  onRetour: () => void;
}) {
  return (
    <div className="talven-barre-contextuelle-module" data-testid="barre-contextuelle-module">
      <button type="button" className="talven-btn talven-btn-retour" data-testid="btn-retour-vue-module" onClick={onRetour}>
        Retour
      </button>
      <strong className="talven-barre-titre">{titre}</strong>
      <button type="button" className="talven-btn" data-testid="btn-fermer-vue-module" onClick={onRetour}>
        {libelleDroite}
      </button>
    </div>
  );
}
