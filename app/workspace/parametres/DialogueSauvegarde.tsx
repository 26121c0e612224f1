import { useState, type FormEvent } from 'react';

import type { ProfilOrganisation, ProgressionSauvegarde } from '../../records';
import { MESSAGE_ECHEC_SAUVEGARDE, MESSAGE_PHRASE_COURTE, exporterSauvegarde, phraseAcceptable, restaurerSauvegarde } from '../../sauvegarde';
import { BarreProgression, Dialogue, useActionOccupee, useFermerDialogueSurRetour } from '../../ui';

/** For a restore, the chosen file: read in slices in the worker, not on the page's thread. */
export type DemandeSauvegarde = { mode: 'export' } | { mode: 'import'; fichier: Blob };

const LIBELLES_PROGRESSION: Record<ProgressionSauvegarde['etape'], string> = {
  lecture: 'Lecture des fiches',
  ecriture: 'Écriture du fichier',
  fichier: 'Lecture du fichier',
  restauration: 'Écriture des fiches',
};

/**
 * Export or restore of an encrypted backup. The pass-phrase lives only in this
 * dialog's state. While the work runs (seconds for a large shop) the dialog
 * says so and cannot be closed: its outcome is the settings screen's message.
 */
export function DialogueSauvegarde(p: {
  demande: DemandeSauvegarde;
  profil: ProfilOrganisation;
  utilisateur: string;
  onFermer: () => void;
  onExportee: (message: string) => void;
  onRestauree: (message: string, profil?: ProfilOrganisation) => Promise<void> | void;
}) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [progression, setProgression] = useState<ProgressionSauvegarde | null>(null);
  const { occupe, executer } = useActionOccupee();
  const exporter = p.demande.mode === 'export';
  const fermer = () => {
    if (!occupe) p.onFermer();
  };
  useFermerDialogueSurRetour(fermer);

  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    if (!phraseAcceptable(phrase)) {
      setErreur(MESSAGE_PHRASE_COURTE);
      return;
    }
    const demande = p.demande;
    void executer(async () => {
      if (demande.mode === 'export') {
        try {
          p.onExportee(await exporterSauvegarde(p.profil, phrase, setProgression));
        } catch (err) {
          setErreur((err instanceof Error && err.message) || MESSAGE_ECHEC_SAUVEGARDE);
        } finally {
          setProgression(null);
        }
      } else {
        const r = await restaurerSauvegarde(demande.fichier, phrase, p.utilisateur, setProgression);
        setProgression(null);
        if (r.ok) await p.onRestauree(r.message, r.profil);
        else setErreur(r.message);
      }
    });
  };

  return (
    <Dialogue
      titre={exporter ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}
      libelle="Sauvegarde chiffrée AES-256-GCM"
      testId="modal-sauvegarde"
      onFermer={fermer}
    >
      <form onSubmit={soumettre} aria-busy={occupe}>
        <p>Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.</p>
        <div className="talven-champ-bloc">
          <label htmlFor="phrase-sauvegarde">Phrase secrète *</label>
          <input
            id="phrase-sauvegarde"
            type="password"
            autoComplete="off"
            autoFocus
            data-testid="input-phrase-sauvegarde"
            placeholder="6 caractères minimum"
            value={phrase}
            disabled={occupe}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
          {erreur && (
            <p className="talven-erreur" role="alert" data-testid="erreur-sauvegarde">
              {erreur}
            </p>
          )}
          {occupe && (
            <p className="talven-muet" role="status" data-testid="sauvegarde-en-cours">
              {exporter ? 'Chiffrement et enregistrement en cours…' : 'Déchiffrement et restauration en cours…'}
            </p>
          )}
          {occupe && progression && (
            <BarreProgression
              testId="progression-sauvegarde"
              libelle={LIBELLES_PROGRESSION[progression.etape]}
              progression={{ ...progression, unite: progression.etape === 'lecture' || progression.etape === 'restauration' ? 'fiches' : 'pourcent' }}
            />
          )}
        </div>
        <div className="talven-dialogue-actions">
          <button type="button" className="talven-btn" disabled={occupe} onClick={fermer}>
            Annuler
          </button>
          <button type="submit" className="talven-btn talven-btn-primaire" data-testid="confirmer-sauvegarde" disabled={occupe}>
            {exporter ? 'Chiffrer et enregistrer' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </Dialogue>
  );
}
