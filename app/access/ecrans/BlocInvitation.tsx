import type { ReactNode } from 'react';

import { NOM_PRODUIT } from '../../records';
import { Icone } from '../../ui';
import { messageInvitation, type Invitation } from '../invitations';
import { copierTexte } from './presse-papiers';

export function BlocInvitation(p: {
  invitation: Invitation;
  nomWifi: string;
  nomProprietaire: string;
  onMessage: (m: string) => void;
  onWhatsApp: (message: string, numero: string) => Promise<string>;
  tuileQr?: ReactNode;
}) {
  const { invitation } = p;
  const message = messageInvitation(invitation, p.nomWifi, p.nomProprietaire, NOM_PRODUIT);
  const copier = async (texte: string, succes: string) => {
    p.onMessage((await copierTexte(texte)) ? succes : 'Copie impossible sur cet appareil : sélectionnez le texte et copiez-le à la main.');
  };
  return (
    <div className="talven-bloc-invitation talven-invitation-colonnes" data-testid="bloc-invitation">
      <div className="talven-invitation-texte">
        <p className="talven-code-invitation">
          Code d&apos;invitation 15 minutes : <strong data-testid="code-invitation-genere">{invitation.code}</strong>
        </p>
        <p className="talven-lien-invitation">
          Lien exact : <span data-testid="lien-invitation-genere">{invitation.lien_local}</span>
        </p>
        <pre className="talven-message-invitation">{message}</pre>
        <div className="talven-actions">
          <button type="button" className="talven-btn" onClick={() => copier(invitation.lien_local, "Lien d'invitation exact copié dans le presse-papiers.")}>
            <Icone nom="copier" />
            Copier le lien
          </button>
          <button type="button" className="talven-btn" onClick={() => copier(message, "Message d'invitation copié dans le presse-papiers.")}>
            <Icone nom="copier" />
            Copier l&apos;invitation
          </button>
          <button
            type="button"
            className="talven-btn talven-btn-primaire"
            onClick={async () => p.onMessage(await p.onWhatsApp(message, invitation.telephone_whatsapp))}
          >
            <Icone nom="partage" />
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      {p.tuileQr}
    </div>
  );
}
