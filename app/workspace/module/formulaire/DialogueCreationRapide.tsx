// Creates a record of another module from inside a form, then selects it.
import { useMemo, useState } from 'react';
import type { DescripteurModule, FicheModule, ResultatEcriture, ValeursFiche } from '../../../records';
import { valeursInitiales } from '../../../records';
import { Dialogue } from '../../../ui';
import { decrireLibelle, placerChamps } from '../../disposition';
import { ChampDate } from './ChampDate';
import { ChampFormulaire } from './ChampFormulaire';
import { champsCreationRapide, preparerCreationRapide } from './creationRapide';
import { MESSAGES_FORMULAIRE } from './logique';

export function DialogueCreationRapide({
  cible,
  devise,
  peutEcrire,
  onCreer,
  onCree,
  onFermer,
}: {
  cible: DescripteurModule;
  devise: string;
  peutEcrire: boolean;
  onCreer: (fiche: ValeursFiche) => Promise<ResultatEcriture>;
  onCree: (fiche: FicheModule, message?: string) => void;
  onFermer: () => void;
}) {
  const [valeurs, setValeurs] = useState<ValeursFiche>(() => valeursInitiales(cible));
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const champs = useMemo(() => champsCreationRapide(cible), [cible]);
  const placement = useMemo(() => placerChamps(champs), [champs]);
  const changer = (cle: string, v: unknown) => setValeurs((a) => ({ ...a, [cle]: v }));

  const creer = async () => {
    if (!peutEcrire) return setErreur(MESSAGES_FORMULAIRE.creationRapideRefusee);
    const prepare = preparerCreationRapide(cible, valeurs);
    if (!prepare.ok) return setErreur(prepare.message);
    setEnCours(true);
    const r = await onCreer(prepare.fiche);
    setEnCours(false);
    if (!r.ok || !r.fiche) return setErreur(r.message || 'Création rapide refusée.');
    onCree(r.fiche, r.message);
  };

  return (
    <Dialogue
      titre={'Création rapide — ' + cible.objetCentral}
      libelle={'Création rapide : ' + cible.objetCentral}
      onFermer={onFermer}
      actions={
        <>
          <button type="button" className="talven-btn" onClick={onFermer}>
            Annuler
          </button>
          <button type="button" className="talven-btn talven-btn-primaire" disabled={enCours} onClick={() => void creer()}>
            Créer et sélectionner
          </button>
        </>
      }
    >
      <button type="button" className="talven-btn talven-dialogue-fermer" onClick={onFermer}>
        Fermer
      </button>
      <div className="talven-form-grille">
        {champs.map((champ) => {
          const pl = placement[champ.cle];
          const d = decrireLibelle(champ, devise);
          return champ.type === 'date' ? (
            <ChampDate
              key={champ.cle}
              id={'qa-' + champ.cle}
              libelle={d.label}
              valeur={String(valeurs[champ.cle] ?? '')}
              obligatoire={champ.obligatoire}
              ratioPct={pl?.pourcentage ?? 50}
              profilLargeur={pl?.profil}
              ligneIndex={pl?.ligneIndex}
              onChange={(t) => changer(champ.cle, t)}
            />
          ) : (
            <ChampFormulaire
              key={champ.cle}
              champ={champ}
              id={'qa-' + champ.cle}
              valeur={valeurs[champ.cle]}
              description={d}
              placement={pl}
              devise={devise}
              sobre
              onChange={(v) => changer(champ.cle, v)}
            />
          );
        })}
      </div>
      {erreur && (
        <p className="talven-champ-erreur" role="alert">
          {erreur}
        </p>
      )}
    </Dialogue>
  );
}
