import { useRef, type ReactNode } from 'react';
import { useFenetrage } from './fenetrage';

/**
 * Table body of a long list that mounts only the rows in view; two spacer
 * rows keep the scroll height of the whole list.
 */
export function CorpsFenetre<T>({
  elements,
  hauteurLigne,
  nbColonnes,
  rendreLigne,
}: {
  elements: readonly T[];
  hauteurLigne: number;
  nbColonnes: number;
  /** `position`: the element's place in `elements`. */
  rendreLigne: (element: T, position: number) => ReactNode;
}) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const { debut, fin } = useFenetrage(corps, elements.length, hauteurLigne);
  return (
    <tbody ref={corps}>
      {debut > 0 && (
        <tr aria-hidden="true" className="talven-espaceur" style={{ height: debut * hauteurLigne }}>
          <td colSpan={nbColonnes} />
        </tr>
      )}
      {elements.slice(debut, fin).map((e, i) => rendreLigne(e, debut + i))}
      {fin < elements.length && (
        <tr aria-hidden="true" className="talven-espaceur" style={{ height: (elements.length - fin) * hauteurLigne }}>
          <td colSpan={nbColonnes} />
        </tr>
      )}
    </tbody>
  );
}
