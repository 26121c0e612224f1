import type { DescripteurModule, ValeursFiche } from '../../records';
import { formaterMontant, valeursIndicateurs } from '../../records';

/** Cards over the filtered list (its real records, or its samples when it holds nothing else). */
export function Indicateurs({ module, filtrees, devise }: {
  module: DescripteurModule;
  filtrees: readonly ValeursFiche[];
  devise: string;
}) {
  const valeurs = valeursIndicateurs(module, filtrees);
  return (
    <div className="talven-indicateurs">
      {module.indicateurs.map((ind, i) => {
        const v = valeurs[i];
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
