import type { DescripteurModule } from '../../records';
import { Badge, Icone, type CouleurBadge } from '../../ui';
import { estReussi, type ResultatModule } from '..';

function badge(resultat: ResultatModule | undefined): [string, CouleurBadge] {
  if (typeof resultat?.note !== 'number') return ['À commencer', 'orange'];
  return estReussi(resultat.note) ? ['Réussi', 'vert'] : ['À reprendre', 'orange'];
}

/** One module: practice count, mark and badge, and what the learner can do next. */
export function CarteModuleFormation(p: {
  module: DescripteurModule;
  resultat: ResultatModule | undefined;
  fichesFormation: number;
  onPratiquer: () => void;
  onEvaluer: () => void;
  onCertificat: () => void;
}) {
  const { module, resultat } = p;
  const [texteBadge, couleur] = badge(resultat);
  const note = typeof resultat?.note === 'number' ? `${resultat.note}/20` : 'À évaluer';
  return (
    <article className="talven-carte talven-carte-formation" data-testid={'carte-formation-' + module.id}>
      <div className="talven-carte-formation-tete">
        <Icone nom={module.icone} />
        <strong>{module.nom}</strong>
        <Badge couleur={couleur} testId={'badge-formation-' + module.id}>
          {texteBadge}
        </Badge>
      </div>
      <p className="talven-muet">
        {"Exercice guidé sur « " + module.objetCentral + " » · Fiches d'entraînement créées : "}
        <strong data-testid={'fiches-formation-' + module.id}>{p.fichesFormation}</strong>
        {' · Note : '}
        <strong data-testid={'note-formation-' + module.id}>{note}</strong>
      </p>
      <div className="talven-carte-formation-actions">
        <button type="button" className="talven-btn talven-btn-primaire" onClick={p.onPratiquer}>
          <Icone nom="formation" />
          S&apos;entraîner en mode formation
        </button>
        <button type="button" className="talven-btn" data-testid={'evaluer-' + module.id} onClick={p.onEvaluer}>
          Passer l&apos;évaluation (/20)
        </button>
        {estReussi(resultat?.note) && (
          <button type="button" className="talven-btn" data-testid={'certificat-' + module.id} onClick={p.onCertificat}>
            <Icone nom="certificat" />
            Certificat officiel
          </button>
        )}
      </div>
    </article>
  );
}
