// The A4 viewer opened from the module: the list as filtered now, or one
// record. The model is rebuilt on every render so that an orientation chosen
// in the viewer, a new alignment or a record changed by someone else shows at once.
import type { ComponentType } from 'react';
import type { DescripteurModule, FicheModule } from '../../records';
import {
  genererPdfBase64,
  nomFichierApercu,
  titreDocumentListe,
  type ModeleDocument,
  type ProprietesVisionneuseA4,
} from '../../documents';
import type { useActionsDocuments } from './useActionsDocuments';
import type { useOutilsDocuments } from './useOutilsDocuments';

export type DemandeApercu = { type: 'liste' } | { type: 'fiche'; fiche: FicheModule };

export function ApercuModule(p: {
  Visionneuse: ComponentType<ProprietesVisionneuseA4>;
  demande: DemandeApercu;
  config: DescripteurModule;
  /** The list as shown, and every record to find the newest copy of the one previewed. */
  filtrees: readonly FicheModule[];
  fiches: readonly FicheModule[];
  documents: ReturnType<typeof useActionsDocuments>;
  outils: ReturnType<typeof useOutilsDocuments>;
  message: string;
  onFermer: () => void;
}) {
  const { demande, documents, outils, Visionneuse } = p;
  const type = demande.type;
  const orientation = outils.orientations[type];
  const fiche = demande.type === 'fiche' ? (p.fiches.find((f) => f.id === demande.fiche.id) ?? demande.fiche) : null;
  const modele: ModeleDocument = fiche
    ? documents.modeleFiche(fiche, orientation)
    : documents.modeleListe(p.filtrees, titreDocumentListe(p.config), orientation);
  const construire = () => modele;

  return (
    <Visionneuse
      modele={modele}
      typeDocument={type}
      genererPdfBase64={genererPdfBase64}
      nomFichierPdf={nomFichierApercu(p.config.id, orientation)}
      onChangerOrientation={(o) => outils.changerOrientation(type, o)}
      onImprimer={() => documents.imprimerModele(construire)}
      onTelechargerPdf={() => documents.exporterModele(construire)}
      onOuvrirExterne={() => documents.exporterModele(construire, true)}
      onPartager={fiche ? () => outils.whatsapp(fiche) : undefined}
      onFermer={p.onFermer}
      statutOperation={p.message}
    />
  );
}
