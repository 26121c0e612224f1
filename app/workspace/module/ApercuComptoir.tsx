// Preview of a receipt or a device label at its paper's size, with its print and PDF actions.
import { useMemo, useState } from 'react';
import {
  LIBELLES_FORMAT_ETIQUETTE,
  LIBELLES_LARGEUR_TICKET,
  PX_PAR_MM,
  exporterPdfComptoir,
  hauteurContenuMm,
  imprimerComptoir,
  messageComptoir,
  pageComptoir,
  type ModeleComptoir,
} from '../../documents';
import { Dialogue, useActionOccupee } from '../../ui';

export function ApercuComptoir({ modele, onMessage, onFermer }: {
  modele: ModeleComptoir;
  onMessage: (m: string) => void;
  onFermer: () => void;
}) {
  const { occupe, executer } = useActionOccupee();
  const html = useMemo(() => pageComptoir(modele), [modele]);
  const [hauteurMm, setHauteurMm] = useState<number | null>(modele.genre === 'etiquette' ? modele.hauteurMm : null);
  const titre = modele.genre === 'ticket' ? `${modele.titre} — ${LIBELLES_LARGEUR_TICKET[modele.largeurMm]}` : LIBELLES_FORMAT_ETIQUETTE[modele.format];

  // No await before the print call: the dialog must open within the click.
  const imprimer = () =>
    executer(async () => {
      try {
        onMessage(messageComptoir(modele, 'impression', await imprimerComptoir(modele)));
      } catch (e) {
        onMessage(messageComptoir(modele, 'impression', null, e));
      }
    });
  const exporter = () =>
    executer(async () => {
      try {
        onMessage(messageComptoir(modele, 'export', await exporterPdfComptoir(modele)));
      } catch (e) {
        onMessage(messageComptoir(modele, 'export', null, e));
      }
    });

  return (
    <Dialogue
      titre={titre}
      testId="apercu-ticket"
      classe="talven-dialogue-comptoir"
      onFermer={onFermer}
      actions={
        <>
          <button type="button" className="talven-btn" onClick={onFermer}>
            Fermer
          </button>
          <button type="button" className="talven-btn" data-testid="btn-ticket-pdf" disabled={occupe} onClick={() => void exporter()}>
            Exporter PDF
          </button>
          <button type="button" className="talven-btn talven-btn-primaire" data-testid="btn-imprimer-ticket" disabled={occupe} onClick={() => void imprimer()}>
            Imprimer
          </button>
        </>
      }
    >
      <div className="talven-comptoir-papier" data-pret={hauteurMm !== null ? 'oui' : undefined}>
        <iframe
          title={titre}
          srcDoc={html}
          style={{ width: `${modele.largeurMm * PX_PAR_MM}px`, height: `${(hauteurMm ?? 60) * PX_PAR_MM}px` }}
          onLoad={(e) => {
            const doc = e.currentTarget.contentDocument;
            if (doc) setHauteurMm(modele.genre === 'etiquette' ? modele.hauteurMm : hauteurContenuMm(doc));
          }}
        />
      </div>
    </Dialogue>
  );
}
