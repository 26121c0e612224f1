/** Decorative icon: the drawing "icones/<nom>.svg", hidden from assistive technology. */
export function Icone({ nom, taille = 20, className }: { nom: string; taille?: number; className?: string }) {
  return (
    <img
      src={'icones/' + nom + '.svg'}
      alt=""
      aria-hidden="true"
      width={taille}
      height={taille}
      className={'talven-icone' + (className ? ' ' + className : '')}
      draggable={false}
    />
  );
}
