import type { DescripteurChamp } from '../../records';
import { couleurBadge, estChampArgent, formaterMontant } from '../../records';
import { Badge } from '../../ui';

/** A record value as lists and the detail show it. */
export function ValeurChamp({ champ, valeur, devise, vide = '' }: {
  champ: DescripteurChamp | undefined;
  valeur: unknown;
  devise: string;
  vide?: string;
}) {
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  if (champ?.type === 'statut' && texte) return <Badge couleur={couleurBadge(texte)}>{texte}</Badge>;
  if (estChampArgent(champ, 'montant')) return <>{formaterMontant(valeur, devise)}</>;
  return <>{texte === '' ? vide : texte}</>;
}
