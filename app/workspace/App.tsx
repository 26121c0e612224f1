import { useEffect, useState } from 'react';

export const NOM_PRODUIT = 'TALVEN Atelier Mobile Pro';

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
