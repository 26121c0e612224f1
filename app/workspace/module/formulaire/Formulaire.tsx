// Record form: fields laid out by the layout engine, computed values live.
import { useMemo, useState, type FormEvent } from 'react';
import type { DescripteurChamp, DescripteurModule, FicheModule, ResultatEcriture, ValeursFiche } from '../../../records';
import { libelleFiche, moduleParTable } from '../../../records';
import { apparierTelephone, decrireLibelle, placerChamps } from '../../disposition';
import { ChampDate } from './ChampDate';
import { ChampFormulaire } from './ChampFormulaire';
import { DialogueCreationRapide } from './DialogueCreationRapide';
import { champsVisibles, copiesDepuisReference, valeursCalculees } from './logique';

export interface ProprietesFormulaire {
  module: DescripteurModule;
  devise: string;
  valeurs: ValeursFiche;
  erreurs: Record<string, string>;
  edition: boolean;
  modeFormation: boolean;
  peutEcrire: boolean;
  references: Record<string, readonly FicheModule[]>;
  onChange: (maj: ValeursFiche) => void;
  onEnregistrer: () => void;
  onAnnuler: () => void;
  onEntrainer: () => void;
  /** Writes a quick-created record into another module's table. */
  onCreerReference: (cible: DescripteurModule, fiche: ValeursFiche) => Promise<ResultatEcriture>;
  /** After a quick-create: lists reloaded, shell told, message shown (the write's own when it has one). */
  onReferenceCreee: (cible: DescripteurModule, libelle: string, message?: string) => void;
}

function libellesReference(champ: DescripteurChamp, references: Record<string, readonly FicheModule[]>) {
  const table = champ.reference ?? '';
  const cible = moduleParTable(table);
  const fiches = references[table] ?? [];
  const modulePourLibelle = cible ?? ({ champs: [] } as unknown as DescripteurModule);
  return { cible, fiches, libelles: fiches.map((f) => libelleFiche(modulePourLibelle, f)) };
}

export function Formulaire(p: ProprietesFormulaire) {
  const { module, devise } = p;
  const [creationRapide, setCreationRapide] = useState<{ champ: DescripteurChamp; cible: DescripteurModule } | null>(null);
  const calculees = useMemo(() => valeursCalculees(module, p.valeurs), [module, p.valeurs]);
  const visibles = useMemo(() => champsVisibles(module, calculees), [module, calculees]);
  const placement = useMemo(() => placerChamps(visibles), [visibles]);
  const paires = useMemo(() => apparierTelephone(visibles, devise), [visibles, devise]);

  const changerReference = (champ: DescripteurChamp, texte: string) => {
    const { fiches, libelles } = libellesReference(champ, p.references);
    const i = libelles.indexOf(texte);
    p.onChange(i >= 0 ? { [champ.cle]: texte, ...copiesDepuisReference(fiches[i], module.champs) } : { [champ.cle]: texte });
  };

  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    p.onEnregistrer();
  };

  return (
    <form className="talven-formulaire" onSubmit={soumettre} noValidate>
      <div className="talven-formulaire-tete">
        <h2>{(p.edition ? 'Modifier — ' : 'Enregistrer — ') + module.objetCentral}</h2>
        {!p.edition && !p.modeFormation && (
          <button type="button" className="talven-btn talven-btn-formation" onClick={p.onEntrainer}>
            S'entraîner sur ce formulaire
          </button>
        )}
      </div>
      <div className="talven-form-grille">
        {visibles.map((champ) => {
          const d = decrireLibelle(champ, devise);
          const pl = placement[champ.cle];
          if (champ.type === 'date') {
            return (
              <ChampDate
                key={champ.cle}
                id={champ.cle}
                libelle={champ.court ? d.label : d.labelComplet}
                valeur={String(p.valeurs[champ.cle] ?? '')}
                obligatoire={champ.obligatoire}
                erreurExterne={p.erreurs[champ.cle]}
                ratioPct={pl?.pourcentage}
                profilLargeur={pl?.profil}
                ligneIndex={pl?.ligneIndex}
                mobCol={paires[champ.cle]}
                onChange={(t) => p.onChange({ [champ.cle]: t })}
              />
            );
          }
          const ref = champ.reference ? libellesReference(champ, p.references) : null;
          return (
            <ChampFormulaire
              key={champ.cle}
              champ={champ}
              id={champ.cle}
              valeur={calculees[champ.cle]}
              description={d}
              placement={pl}
              mobCol={paires[champ.cle]}
              erreur={p.erreurs[champ.cle]}
              devise={devise}
              suggestions={ref?.libelles}
              onChange={(v) => (champ.reference ? changerReference(champ, String(v)) : p.onChange({ [champ.cle]: v }))}
              apresSaisie={
                ref?.cible && p.peutEcrire ? (
                  <button
                    type="button"
                    className="talven-btn talven-btn-carre"
                    title={'Créer rapidement : ' + ref.cible.objetCentral}
                    aria-label={'Créer rapidement : ' + ref.cible.objetCentral}
                    onClick={() => setCreationRapide({ champ, cible: ref.cible! })}
                  >
                    +
                  </button>
                ) : null
              }
            />
          );
        })}
      </div>
      <div className="talven-formulaire-actions">
        <button type="button" className="talven-btn" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="submit" className="talven-btn talven-btn-primaire" data-testid="bouton-enregistrer">
          {p.edition ? 'Mettre à jour' : 'Enregistrer'}
        </button>
      </div>
      {creationRapide && (
        <DialogueCreationRapide
          cible={creationRapide.cible}
          devise={devise}
          peutEcrire={p.peutEcrire}
          onCreer={(fiche) => p.onCreerReference(creationRapide.cible, fiche)}
          onCree={(fiche, message) => {
            const libelle = libelleFiche(creationRapide.cible, fiche);
            p.onChange({ [creationRapide.champ.cle]: libelle, ...copiesDepuisReference(fiche, module.champs) });
            setCreationRapide(null);
            p.onReferenceCreee(creationRapide.cible, libelle, message);
          }}
          onFermer={() => setCreationRapide(null)}
        />
      )}
    </form>
  );
}
