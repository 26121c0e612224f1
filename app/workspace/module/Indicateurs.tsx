import { useMemo } from 'react';
import type { DescripteurModule, ValeursFiche } from '../../records';
import { formaterMontant } from '../../records';

export function Indicateurs({ module, fiches, devise }: {
  module: DescripteurModule;
  fiches: readonly ValeursFiche[];
  devise: string;
}) {
  const valeurs = useMemo(() => module.indicateurs.map((ind) => ind.formule(fiches)), [module, fiches]);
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
