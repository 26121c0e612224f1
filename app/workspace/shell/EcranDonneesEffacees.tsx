import { useState, type ChangeEvent } from 'react';

import { PROFIL_PAR_DEFAUT, fusionnerProfil, type ProfilOrganisation } from '../../records';
import { CarteMessage } from '../../ui';
import { DialogueSauvegarde } from '../parametres';

const PROFIL_VIDE = fusionnerProfil(PROFIL_PAR_DEFAUT);

/**
 * The store is empty while the anchor outside it remembers a journal: the data
 * was erased or replaced. The owner restores a backup, or says explicitly that
 * the shop starts again from nothing; neither happens silently.
 */
export function EcranDonneesEffacees(p: {
  message: string;
  onRestauree: (profil?: ProfilOrganisation) => void;
  onRepartir: () => Promise<void>;
}) {
  const [fichier, setFichier] = useState<Blob | null>(null);
  const [erreur, setErreur] = useState('');
  const [confirmer, setConfirmer] = useState(false);

  const choisir = (e: ChangeEvent<HTMLInputElement>) => {
    const f = e.target.files?.[0];
    e.target.value = '';
    if (f) setFichier(f);
  };

  return (
    <section className="talven-ecran talven-carte" data-testid="ecran-donnees-effacees" role="alert">
      <h1>Données locales effacées ou remplacées</h1>
      <p data-testid="message-donnees-effacees">{p.message}</p>
      <div className="talven-actions">
        <label className="talven-btn talven-btn-primaire talven-btn-fichier" data-testid="label-restaurer-effacees">
          Restaurer une sauvegarde
          <input type="file" accept="application/json,.json" data-testid="input-restaurer-effacees" onChange={choisir} />
        </label>
        {!confirmer ? (
          <button type="button" className="talven-btn" data-testid="btn-repartir-vide" onClick={() => setConfirmer(true)}>
            Repartir d&apos;une base vide
          </button>
        ) : (
          <button
            type="button"
            className="talven-btn talven-btn-danger"
            data-testid="btn-confirmer-repartir-vide"
            onClick={() => p.onRepartir().catch(() => setErreur("L'ancre du journal n'a pas pu être réécrite. Réessayez."))}
          >
            Confirmer : les anciennes données sont perdues
          </button>
        )}
      </div>
      <CarteMessage message={erreur} variante="erreur" onFermer={() => setErreur('')} />
      {fichier && (
        <DialogueSauvegarde
          demande={{ mode: 'import', fichier }}
          profil={PROFIL_VIDE}
          utilisateur="proprietaire"
          onFermer={() => setFichier(null)}
          onExportee={() => setFichier(null)}
          onRestauree={(_message, profil) => {
            setFichier(null);
            p.onRestauree(profil);
          }}
        />
      )}
    </section>
  );
}
