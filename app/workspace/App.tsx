import { useEffect, useState } from 'react';

import { NOM_PRODUIT } from '../records';

export function App() {
  const [pret, setPret] = useState(false);
  useEffect(() => {
    setPret(true);
  }, []);
  if (!pret) return <p>{'Chargement de ' + NOM_PRODUIT + '...'}</p>;
  return (
    <main data-testid="accueil">
      <h1>{NOM_PRODUIT}</h1>
    </main>
  );
}
