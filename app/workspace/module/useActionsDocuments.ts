// The module screen's PDF exports, prints and blank sheet, each ending as a
// message on the screen with the orientation in words.
import type { DescripteurModule, FicheModule, ProfilOrganisation } from '../../records';
import {
  construireDocumentFiche,
  construireDocumentListe,
  exporterFicheVierge,
  exporterPdf,
  imprimerDocument,
  messageAction,
  messageErreurAction,
  nomFichierDocument,
  titreDocumentFiche,
  titreDocumentSelection,
  type ModeleDocument,
  type Orientation,
  type PreferencesOrientation,
  type PreferencesTableau,
} from '../../documents';
import { useState } from 'react';

import { useActionOccupee, type Progression } from '../../ui';

export function useActionsDocuments(p: {
  config: DescripteurModule;
  structure: ProfilOrganisation;
  tableau: PreferencesTableau;
  orientations: PreferencesOrientation;
  /** The list orientation was changed on this screen: the blank sheet follows it. */
  listeChangee: boolean;
  setMessage: (m: string) => void;
}) {
  const { occupe, executer } = useActionOccupee();
  // Shown while a PDF is drawn in the worker: a long list takes seconds.
  const [progression, setProgression] = useState<Progression | null>(null);
  const contexte = () => ({ module: p.config, profil: p.structure, tableau: p.tableau });

  // The model is built inside the busy action: a model that cannot be built
  // is reported like the action it was for.
  const exporterModele = (construire: () => ModeleDocument, ouvrirApres = false) =>
    executer(async () => {
      try {
        const modele = construire();
        setProgression({ faites: 0, total: 100, unite: 'pourcent' });
        const r = await exporterPdf(modele, nomFichierDocument(p.config.id, modele.orientation), ouvrirApres, (part) =>
          setProgression({ faites: Math.round(part * 100), total: 100, unite: 'pourcent' }),
        );
        p.setMessage(messageAction('export', r, modele.orientation));
      } catch (e) {
        p.setMessage(messageErreurAction('export', e));
      } finally {
        setProgression(null);
      }
    });

  // No await before the print call: the dialog must open within the click.
  const imprimerModele = (construire: () => ModeleDocument) =>
    executer(async () => {
      try {
        const modele = construire();
        const r = await imprimerDocument(modele);
        p.setMessage(messageAction('impression', r, modele.orientation));
      } catch (e) {
        p.setMessage(messageErreurAction('impression', e));
      }
    });

  const modeleFiche = (fiche: FicheModule, o: Orientation = p.orientations.fiche) =>
    construireDocumentFiche(contexte(), fiche, titreDocumentFiche(p.config), o);
  const modeleListe = (fiches: readonly FicheModule[], titre: string, o: Orientation = p.orientations.liste) =>
    construireDocumentListe(contexte(), fiches, titre, o);

  const exporterFiche = (fiche: FicheModule) => exporterModele(() => modeleFiche(fiche));
  const imprimerFiche = (fiche: FicheModule) => imprimerModele(() => modeleFiche(fiche));
  const exporterSelection = (fiches: readonly FicheModule[]) =>
    exporterModele(() => modeleListe(fiches, titreDocumentSelection(p.config)));

  const ficheVierge = () =>
    executer(async () => {
      const o = p.listeChangee ? p.orientations.liste : p.orientations.vierge;
      try {
        const r = await exporterFicheVierge(p.config, p.structure, o, p.orientations);
        p.setMessage(messageAction('vierge', r, o));
      } catch {
        // The blank sheet has no error text of its own: any failure reads as one.
        p.setMessage(messageAction('vierge', null, o));
      }
    });

  return { occupe, progression, exporterFiche, imprimerFiche, exporterSelection, ficheVierge, exporterModele, imprimerModele, modeleFiche, modeleListe };
}
