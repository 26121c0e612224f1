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
  type PreferencesOrientation,
  type PreferencesTableau,
} from '../../documents';
import { useActionOccupee } from '../../ui';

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
  const contexte = () => ({ module: p.config, profil: p.structure, tableau: p.tableau });

  const exporterFiche = (fiche: FicheModule) =>
    executer(async () => {
      const o = p.orientations.fiche;
      try {
        const modele = construireDocumentFiche(contexte(), fiche, titreDocumentFiche(p.config), o);
        const r = await exporterPdf(modele, nomFichierDocument(p.config.id, o));
        p.setMessage(messageAction('export', r, o));
      } catch (e) {
        p.setMessage(messageErreurAction('export', e));
      }
    });

  // No await before the print call: the dialog must open within the click.
  const imprimerFiche = (fiche: FicheModule) =>
    executer(async () => {
      const o = p.orientations.fiche;
      try {
        const modele = construireDocumentFiche(contexte(), fiche, titreDocumentFiche(p.config), o);
        const r = await imprimerDocument(modele);
        p.setMessage(messageAction('impression', r, o));
      } catch (e) {
        p.setMessage(messageErreurAction('impression', e));
      }
    });

  const exporterSelection = (fiches: readonly FicheModule[]) =>
    executer(async () => {
      const o = p.orientations.liste;
      try {
        const modele = construireDocumentListe(contexte(), fiches, titreDocumentSelection(p.config), o);
        const r = await exporterPdf(modele, nomFichierDocument(p.config.id, o));
        p.setMessage(messageAction('export', r, o));
      } catch (e) {
        p.setMessage(messageErreurAction('export', e));
      }
    });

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

  return { occupe, exporterFiche, imprimerFiche, exporterSelection, ficheVierge };
}
