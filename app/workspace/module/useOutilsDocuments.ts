// What the module screen does with documents: CSV in and out, the WhatsApp
// recap and the orientations, each ending as a message on the screen.
import { useState } from 'react';
import type { DescripteurModule, EcrivainFiches, FicheModule, ProfilOrganisation } from '../../records';
import type { Droits } from '../../access';
import {
  MESSAGES_IMPORT_CSV,
  TAILLE_CSV_MAX,
  enregistrerOrientation,
  exporterCsv,
  importerCsv,
  lireOrientations,
  partagerFicheWhatsApp,
  type Orientation,
  type TypeDocument,
} from '../../documents';
import { stockageLocal, useActionOccupee, type Progression } from '../../ui';

export function useOutilsDocuments(p: {
  config: DescripteurModule;
  role: Droits;
  ecrivain: EcrivainFiches;
  structure: ProfilOrganisation;
  devise: string;
  apresEcriture: () => Promise<void>;
  onDonneesModifiees?: () => void;
  setMessage: (m: string) => void;
}) {
  const { occupe, executer } = useActionOccupee();
  // Read once per module entry: the screen is remounted for each module.
  const [orientations, setOrientations] = useState(() => lireOrientations(stockageLocal()));
  const [listeChangee, setListeChangee] = useState(false);
  const [progression, setProgression] = useState<Progression | null>(null);

  const importer = (fichier: File) =>
    executer(async () => {
      // Refused unread: a file this size would only fill the page's memory.
      if (p.role.peutEcrire && fichier.size > TAILLE_CSV_MAX) return p.setMessage(MESSAGES_IMPORT_CSV.tropGrand);
      try {
        // The file is read a slice at a time: never whole in the page.
        const r = await importerCsv(p.config, fichier, {
          peutEcrire: p.role.peutEcrire,
          ecrivain: p.ecrivain,
          surProgression: (faites, total) => setProgression({ faites, total }),
        });
        if (r.importees > 0) {
          await p.apresEcriture();
          p.onDonneesModifiees?.();
        }
        p.setMessage(r.message);
      } finally {
        setProgression(null);
      }
    });

  const exporter = (fiches: readonly FicheModule[]) =>
    executer(async () => {
      const r = await exporterCsv(p.config, fiches);
      if (r) p.setMessage(r.message);
    });

  const whatsapp = (fiche: FicheModule) =>
    executer(async () => {
      const r = await partagerFicheWhatsApp(p.config, fiche, p.structure, p.devise);
      p.setMessage(r.message);
    });

  const changerOrientation = (type: TypeDocument, o: Orientation) => {
    setOrientations(enregistrerOrientation(stockageLocal(), type, o));
    if (type === 'liste') setListeChangee(true);
  };

  return { occupe, progression, importer, exporter, whatsapp, orientations, listeChangee, changerOrientation };
}
