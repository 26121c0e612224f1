import { useEffect, useRef, useState, type ReactNode } from 'react';

import { ouvrirWhatsApp } from '../../host';
import { TABLE_COMPTES, paysParCode, type ProfilOrganisation } from '../../records';
import type { ConflitPaquet } from '../../sauvegarde';
import { CarteMessage, useActionOccupee, useChangements, useEtatConserve } from '../../ui';
import type { Compte } from '../comptes';
import { lienInvitation, type Invitation } from '../invitations';
import { basculerAcces, chargerComptes, inviterCompte, type ResultatEquipe } from '../operations';
import { BlocInvitation } from './BlocInvitation';
import { BlocPaquetSync } from './BlocPaquetSync';
import { FormulaireCollaborateur } from './FormulaireCollaborateur';
import { TableComptes } from './TableComptes';
import { VerificationCode } from './VerificationCode';

const CLE_INVITATION_COURANTE = 'equipe:invitation';
const CLE_NOM_WIFI = 'equipe:nom-wifi';
const CLE_MESSAGE = 'equipe:message';
/** Typed input of the collaborator form: forgotten on a lock, like any unsaved input. */
export const PREFIXE_SAISIE_EQUIPE = 'equipe:saisie';

/** Where invitation links point while LAN sharing is off: this page's own origin. */
function origineDeLaPage(): string {
  return window.location.origin && window.location.origin !== 'null' ? window.location.origin : window.location.href.replace(/[?#].*$/, '');
}

export function EcranEquipe(p: {
  compte: Compte;
  profil: ProfilOrganisation;
  invitations: Invitation[];
  onComptes: (c: Compte[]) => void;
  onInvitations: (i: Invitation[]) => void;
  /** Short identifier of this device, written into exported sync packages. */
  appareilCourt?: string;
  /** Receives the equal-version disagreements of an imported sync package, for the owner to settle. */
  onConflits?: (conflits: ConflitPaquet[]) => void;
  /** The LAN server's address while sharing is on, else empty. */
  adresseServeur?: string;
  /** The sharing card, first on the screen; it gets the screen's message line under its header. */
  cartePartage?: (ligneMessage: ReactNode, onMessage: (m: string) => void) => ReactNode;
  /** The QR tile beside the current invitation. */
  tuileQr?: (invitation: Invitation) => ReactNode;
  /** A message for this screen's line from outside it (a settled sync conflict). */
  messageExterne?: { texte: string; n: number } | null;
}) {
  const [comptes, setComptes] = useState<Compte[]>([]);
  // The screen's message line, like its fields, is the shell's to keep across visits.
  const [message, setMessage] = useEtatConserve(CLE_MESSAGE, '');
  // The invitation just made and the Wi-Fi name stay when the owner leaves the screen and comes back.
  const [courante, setCourante] = useEtatConserve<Invitation | null>(CLE_INVITATION_COURANTE, null);
  const [nomWifi, setNomWifi] = useEtatConserve(CLE_NOM_WIFI, 'Wi-Fi Équipe');
  const { occupe, executer: occuper } = useActionOccupee();
  const adresseBase = () => p.adresseServeur || origineDeLaPage();

  // Once sharing runs, the current invitation points at the server (in memory only).
  const adresseServeur = p.adresseServeur ?? '';
  useEffect(() => {
    if (!adresseServeur || !courante) return;
    const lien = lienInvitation(adresseServeur, courante.code);
    if (lien !== courante.lien_local) setCourante({ ...courante, lien_local: lien });
  }, [adresseServeur, courante, setCourante]);

  // Only a message that arrives while the screen is shown; an older one is not shown again on the next visit.
  const externe = p.messageExterne;
  const dejaVu = useRef(externe?.n);
  useEffect(() => {
    if (!externe || externe.n === dejaVu.current) return;
    dejaVu.current = externe.n;
    setMessage(externe.texte);
  }, [externe]);

  const recharger = () =>
    chargerComptes().then(
      (c) => {
        setComptes(c);
        p.onComptes(c);
      },
      () => setMessage("La liste des comptes n'a pas pu être lue."),
    );
  // Loaded at each visit of the screen, and again whenever accounts are written (a collaborator's first access pulled over the LAN).
  useEffect(() => {
    void recharger();
  }, []);
  useChangements([TABLE_COMPTES], () => void recharger());

  const appliquer = (r: ResultatEquipe | null) => {
    if (!r) return;
    setMessage(r.message);
    if (!r.ok) return;
    setComptes(r.comptes);
    p.onComptes(r.comptes);
    if (r.invitations) p.onInvitations(r.invitations);
    if (r.invitation) setCourante(r.invitation);
  };

  const executer = async (action: () => Promise<ResultatEquipe | null>): Promise<boolean> =>
    (await occuper(async () => {
      try {
        const r = await action();
        appliquer(r);
        return !!r?.ok;
      } catch {
        setMessage("L'opération n'a pas abouti. Réessayez.");
        return false;
      }
    })) ?? false;

  const auteur = p.compte.identifiant || 'proprietaire';
  const ligneMessage = (
    <div className="talven-alert-zone" data-testid="message-equipe">
      <CarteMessage message={message} onFermer={() => setMessage('')} />
    </div>
  );
  return (
    <section className="talven-ecran" data-testid="ecran-equipe">
      <h1 className="talven-seulement-large">Équipe &amp; Wi-Fi local</h1>
      {p.cartePartage ? p.cartePartage(ligneMessage, setMessage) : ligneMessage}
      <div className="talven-carte">
        <h2>Créer un collaborateur &amp; générer son invitation (15 min)</h2>
        <FormulaireCollaborateur
          occupe={occupe}
          cleSaisie={PREFIXE_SAISIE_EQUIPE}
          telephoneInitial={paysParCode(p.profil.paysCode).indicatif + ' '}
          nomWifi={nomWifi}
          onNomWifi={setNomWifi}
          invitations={p.invitations}
          adresseBase={adresseBase}
          auteur={auteur}
          executer={executer}
        />
        {courante && (
          <BlocInvitation
            invitation={courante}
            nomWifi={nomWifi}
            nomProprietaire={p.compte.nom_complet}
            onMessage={setMessage}
            onWhatsApp={async (message, numero) => (await ouvrirWhatsApp(message, numero)).message}
            tuileQr={p.tuileQr?.(courante)}
          />
        )}
        <VerificationCode invitations={p.invitations} occupe={occupe} cleSaisie={PREFIXE_SAISIE_EQUIPE + ':code'} executer={executer} />
      </div>
      <div className="talven-carte">
        <h2>Comptes de l&apos;appareil</h2>
        <TableComptes
          comptes={comptes}
          occupe={occupe}
          onInviter={(c) => executer(() => inviterCompte(c, p.invitations, adresseBase()))}
          onBasculer={(c) => executer(() => basculerAcces(c, auteur))}
        />
      </div>
      <BlocPaquetSync
        appareilCourt={p.appareilCourt ?? ''}
        auteur={auteur}
        occupe={occupe}
        occuper={occuper}
        onMessage={setMessage}
        onConflits={p.onConflits}
      />
    </section>
  );
}
