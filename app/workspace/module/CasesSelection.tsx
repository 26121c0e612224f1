// The selection cells both lists put first in a row and in the header.
export function CaseLigne({ id, coche, onCocher }: { id: string; coche: boolean; onCocher: (id: string) => void }) {
  return (
    <td className="talven-col-case">
      <input type="checkbox" aria-label="Sélectionner" checked={coche} onChange={() => onCocher(id)} />
    </td>
  );
}

export function CaseToutes({ coche, onBasculer }: { coche: boolean; onBasculer: () => void }) {
  return (
    <th className="talven-col-case">
      <input type="checkbox" aria-label="Tout sélectionner" checked={coche} onChange={onBasculer} />
    </th>
  );
}
