import type { DescripteurModule, ValeursFiche } from '../../records';
import { formaterMontant } from '../../records';

export function Indicateurs({ module, fiches, devise }: {
  module: DescripteurModule;
  fiches: readonly ValeursFiche[];
  devise: string;
}) {
  return (
    <div className="talven-indicateurs">
      {module.indicateurs.map((ind) => {
        const v = ind.formule(fiches);
        const texte = ind.estMontant
          ? formaterMontant(v, devise)
          : String(v) + (ind.unite ? ' ' + ind.unite : '');
        return (
          <div key={ind.libelle} className="talven-carte-indicateur">
            <span className="talven-indicateur-libelle">{ind.libelle}</span>
            <strong className="talven-indicateur-valeur">{texte}</strong>
          </div>
        );
      })}
    </div>
  );
}
