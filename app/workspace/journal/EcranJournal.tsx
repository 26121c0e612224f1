import { useEffect, useState } from 'react';

import { gardienJournal } from '../../host';
import { TABLE_JOURNAL, lireJournalRecent, verifierJournalParcouru, type ChaineVerifiee, type EntreeJournal } from '../../records';
import { CarteMessage, useActionOccupee, useChangements } from '../../ui';
import { empreinteCourte, horodatageAffiche, texteVerification } from './format';

const SUIVIES = [TABLE_JOURNAL];

/**
 * The 80 newest entries, read again after each journal append, and the
 * whole-chain check, held also against the anchor kept outside the store.
 * `utilisateur` is given to the owner only: re-anchoring is the owner's call.
 */
export function EcranJournal({ utilisateur }: { utilisateur?: string } = {}) {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [resultat, setResultat] = useState('');
  const [ancre, setAncre] = useState('');
  const [ancreInfo, setAncreInfo] = useState('');
  const [erreur, setErreur] = useState('');
  const { occupe, executer } = useActionOccupee();
  const [lecture, setLecture] = useState(0);
  useChangements(SUIVIES, () => setLecture((n) => n + 1));

  useEffect(() => {
    // Only the newest read may fill the table.
    let vivant = true;
    lireJournalRecent(80).then(
      (e) => vivant && setEntrees(e),
      () => {
        if (!vivant) return;
        setEntrees([]);
        setErreur("Le journal d'audit n'a pas pu être lu.");
      },
    );
    return () => {
      vivant = false;
    };
  }, [lecture]);

  const verifier = () =>
    executer(async () => {
      let chaine: ChaineVerifiee | undefined;
      try {
        chaine = await verifierJournalParcouru();
        setResultat(texteVerification(chaine.resultat));
      } catch {
        setResultat("La vérification du journal n'a pas pu aboutir.");
      }
      const gardien = gardienJournal();
      if (!gardien) return;
      try {
        // The chain just walked gives the anchored position: no second pass over the store.
        const constat = await gardien.confronter(chaine);
        setAncre(constat.etat === 'conforme' || constat.etat === 'nouvelle' ? '' : constat.message);
        setAncreInfo(constat.etat === 'nouvelle' ? constat.message : '');
      } catch {
        setAncre("L'ancre du journal n'a pas pu être comparée.");
      }
    });

  const reancrer = () =>
    executer(async () => {
      const gardien = gardienJournal();
      if (!gardien || !utilisateur) return;
      try {
        await gardien.reancrer(utilisateur, 'choix_proprietaire');
        setAncre('');
        setResultat('Journal réancré sur son état actuel.');
      } catch {
        setAncre("L'ancre du journal n'a pas pu être réécrite. Rien n'a été perdu ; réessayez plus tard.");
      }
    });

  return (
    <section className="talven-ecran" data-testid="ecran-journal">
      <div className="talven-ecran-tete">
        <h1>Journal d&apos;audit chaîné (SHA-256)</h1>
        <button type="button" className="talven-btn talven-btn-primaire" data-testid="btn-verifier-journal" disabled={occupe} onClick={verifier}>
          Vérifier l&apos;intégrité SHA-256
        </button>
      </div>
      {resultat && (
        <div className="talven-alert-info" data-testid="resultat-journal" role="status">
          <span className="talven-alert-texte">{resultat}</span>
        </div>
      )}
      <CarteMessage message={ancreInfo} testId="info-ancre-journal" onFermer={() => setAncreInfo('')} />
      {ancre && (
        <div className="talven-alert-erreur" data-testid="alerte-ancre-journal" role="alert">
          <span className="talven-alert-texte">{ancre}</span>
          {utilisateur && (
            <button type="button" className="talven-btn" data-testid="btn-reancrer-journal" disabled={occupe} onClick={reancrer}>
              Réancrer sur l&apos;état actuel
            </button>
          )}
        </div>
      )}
      <CarteMessage message={erreur} variante="erreur" onFermer={() => setErreur('')} />
      <div className="talven-table-conteneur">
        <table className="talven-table talven-table-empilee">
          <thead>
            <tr>
              <th>Horodatage UTC</th>
              <th>Utilisateur</th>
              <th>Action</th>
              <th>Cible</th>
              <th>Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {entrees?.map((e) => (
              <tr key={e.id}>
                <td className="talven-nowrap" data-libelle="Horodatage UTC">{horodatageAffiche(e.horodatage)}</td>
                <td data-libelle="Utilisateur">{e.utilisateur}</td>
                <td data-libelle="Action">
                  <strong>{e.action}</strong>
                </td>
                <td className="talven-coupe" data-libelle="Cible">{e.cible}</td>
                <td className="talven-mono" data-libelle="Empreinte">{empreinteCourte(e.hash_courant)}</td>
              </tr>
            ))}
            {entrees?.length === 0 && (
              <tr>
                <td colSpan={5} className="talven-muet">
                  Aucune entrée dans le journal.
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
