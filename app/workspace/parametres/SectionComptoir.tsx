// Receipt width and device label size, for the counter's printers of this computer.
import { useState } from 'react';
import {
  FORMATS_ETIQUETTE,
  LARGEURS_TICKET,
  LIBELLES_FORMAT_ETIQUETTE,
  LIBELLES_LARGEUR_TICKET,
  enregistrerPreferencesComptoir,
  lirePreferencesComptoir,
  type FormatEtiquette,
  type LargeurTicket,
} from '../../documents';
import { stockageLocal } from '../../ui';

export const MESSAGE_COMPTOIR_ENREGISTRE = 'Format des tickets et étiquettes enregistré pour cet ordinateur.';

/** Mounted afresh on each visit of the screen, so it shows what storage holds now. */
export function SectionComptoir({ onMessage }: { onMessage: (m: string) => void }) {
  const [prefs, setPrefs] = useState(() => lirePreferencesComptoir(stockageLocal()));
  const changer = (changement: Parameters<typeof enregistrerPreferencesComptoir>[1]) => {
    setPrefs(enregistrerPreferencesComptoir(stockageLocal(), changement));
    onMessage(MESSAGE_COMPTOIR_ENREGISTRE);
  };
  return (
    <div id="param-comptoir" className="talven-carte" data-testid="param-comptoir">
      <h2>Tickets de caisse et étiquettes appareils</h2>
      <div className="talven-champ-bloc">
        <label htmlFor="pa-largeur-ticket">Largeur du rouleau de tickets</label>
        <select
          id="pa-largeur-ticket"
          data-testid="reglage-largeur-ticket"
          value={prefs.largeurTicket}
          onChange={(e) => changer({ largeurTicket: Number(e.target.value) as LargeurTicket })}
        >
          {LARGEURS_TICKET.map((l) => (
            <option key={l} value={l}>
              {LIBELLES_LARGEUR_TICKET[l]}
            </option>
          ))}
        </select>
      </div>
      <div className="talven-champ-bloc">
        <label htmlFor="pa-format-etiquette">Format des étiquettes appareils</label>
        <select
          id="pa-format-etiquette"
          data-testid="reglage-format-etiquette"
          value={prefs.formatEtiquette}
          onChange={(e) => changer({ formatEtiquette: e.target.value as FormatEtiquette })}
        >
          {FORMATS_ETIQUETTE.map((f) => (
            <option key={f} value={f}>
              {LIBELLES_FORMAT_ETIQUETTE[f]}
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}
