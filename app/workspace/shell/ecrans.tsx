// What each registry entry mounts in the main area. A new screen is one
// entry here and one in the registry; its right is the registry's.
import type { ReactNode } from 'react';

import type { Compte, Invitation } from '../../access';
import { EcranEquipe } from '../../access/ecrans';
import { VisionneuseA4 } from '../../documents/ecrans';
import { ajouterConflits, type OnMutationExterne, type TablesSnapshot } from '../../lan';
import { CartePartage, TuileQr, type PartageEnCours } from '../../lan/ecrans';
import { EcranFormation } from '../../training/ecrans';
import { MODULES, genererExemples, moduleParId, type FicheModule, type ProfilOrganisation } from '../../records';
import { EcranAide, EcranAPropos } from '../aide';
import { EcranJournal } from '../journal';
import { EcranModule } from '../module';
import { EcranParametres } from '../parametres';
import { EcranRapportsConnecte } from '../rapports';
import type { CompteAlertes } from '../../rapports';
import type { ReglagesFormulaire } from '../theme';
import { TableauDeBord } from './TableauDeBord';
import type { CleEcran } from './registre';
import type { Coquille } from './useCoquille';

export interface ContexteEcran {
  coquille: Coquille;
  compte: Compte;
  profil: ProfilOrganisation;
  invitations: Invitation[];
  /** The owner's sharing; absent in collaborator mode, where the Équipe screen never opens. */
  partage?: PartageEnCours;
  /** Collaborator mode: the snapshot tables, the LAN write path and the online flag. */
  lan?: { tables: TablesSnapshot; onMutationExterne: OnMutationExterne; enLigne: boolean } | null;
  /** A settled sync conflict's message, for the Équipe screen's line. */
  messageEquipe?: { texte: string; n: number } | null;
  /** A scanned reference's record, for the module screen to show in detail. */
  ficheDemandee?: { moduleId: string; fiche: FicheModule; n: number } | null;
  /** Opens a record's detail in its module (a scanned ticket, a report's row). */
  ouvrirFiche?: (moduleId: string, fiche: FicheModule) => void;
  /** The dashboard's alert counts; null while unknown or not for this role. */
  alertes?: CompteAlertes | null;
  /** The report list a dashboard alert opened. */
  listeRapport?: 'rapport-retard' | 'rapport-a-commander' | null;
  onAlerte?: (liste: 'rapport-retard' | 'rapport-a-commander') => void;
  theme?: string;
  reglages: ReglagesFormulaire;
  telephone: boolean;
  appareilCourt: string;
  modeCollaborateur: boolean;
  onProfil: (p: ProfilOrganisation) => void;
  onReglages: (r: ReglagesFormulaire) => void;
  onComptes: (c: Compte[]) => void;
  onInvitations: (i: Invitation[]) => void;
}

export const ECRANS: { readonly [K in CleEcran]: (c: ContexteEcran) => ReactNode } = {
  accueil: ({ coquille, ...c }) => (
    <TableauDeBord
      profil={c.profil}
      compte={c.compte}
      droits={coquille.droits}
      compteurs={coquille.compteurs}
      appareilCourt={c.appareilCourt}
      modeCollaborateur={c.modeCollaborateur}
      enLigne={c.lan?.enLigne ?? true}
      telephone={c.telephone}
      onChargerExemples={async () => {
        await genererExemples(c.compte.identifiant);
        await coquille.recompter();
      }}
      onModule={coquille.nav.ouvrirModule}
      onAide={() => coquille.nav.ouvrirEcran('aide')}
      alertes={c.alertes ?? null}
      onAlerte={c.onAlerte}
    />
  ),
  module: ({ coquille, ...c }) => (
    <EcranModule
      config={moduleParId(coquille.nav.moduleId)}
      utilisateur={c.compte.identifiant}
      role={coquille.droits}
      devise={c.profil.devise}
      structure={c.profil}
      modeFormation={coquille.modeFormation}
      ecrivain={coquille.ecrivain}
      tablesExternes={c.lan?.tables}
      onMutationExterne={c.lan?.onMutationExterne}
      demandeListe={coquille.nav.demandeListe}
      onDirtyChange={coquille.nav.setSale}
      onVueChange={coquille.nav.setSousVue}
      onEntrainerFormulaire={(id) => {
        coquille.setModeFormation(true);
        coquille.nav.rendreModuleCourant(id);
      }}
      onDonneesModifiees={() => void coquille.recompter()}
      Visionneuse={VisionneuseA4}
      ficheDemandee={c.ficheDemandee?.moduleId === coquille.nav.moduleId ? c.ficheDemandee : null}
    />
  ),
  formation: ({ coquille, compte }) => (
    <EcranFormation
      modules={MODULES}
      apprenant={compte.nom_complet}
      onDemarrerPratique={(id) => {
        coquille.setModeFormation(true);
        coquille.nav.ouvrirModule(id);
      }}
    />
  ),
  aide: ({ coquille }) => (
    <EcranAide modules={MODULES} onOuvrirModule={coquille.nav.ouvrirModule} onOuvrirFormation={() => coquille.nav.ouvrirEcran('formation')} />
  ),
  apropos: () => <EcranAPropos />,
  journal: ({ coquille, compte }) => (
    <EcranJournal key={coquille.visite} utilisateur={compte.role === 'proprietaire' ? compte.identifiant : undefined} />
  ),
  rapports: ({ coquille, ...c }) => (
    <EcranRapportsConnecte
      profil={c.profil}
      formation={coquille.modeFormation}
      snapshot={c.lan?.tables}
      theme={c.theme ?? 'clair'}
      liste={c.listeRapport}
      onOuvrirFiche={(moduleId, fiche) => c.ouvrirFiche?.(moduleId, fiche)}
    />
  ),
  // Keyed by the visit: each opening reloads the accounts; what it keeps lives outside the component.
  equipe: (c) =>
    c.partage && (
    <EcranEquipe
      key={c.coquille.visite}
      compte={c.compte}
      profil={c.profil}
      invitations={c.invitations}
      appareilCourt={c.appareilCourt}
      onConflits={ajouterConflits}
      onComptes={c.onComptes}
      onInvitations={c.onInvitations}
      adresseServeur={c.partage.statut.actif ? c.partage.statut.url_base : ''}
      cartePartage={(ligneMessage, onMessage) => c.partage && <CartePartage partage={c.partage} ligneMessage={ligneMessage} onMessage={onMessage} />}
      tuileQr={(invitation) => <TuileQr lien={invitation.lien_local} code={invitation.code} />}
      messageExterne={c.messageEquipe}
    />
  ),
  parametres: ({ coquille, ...c }) => (
    <EcranParametres
      compte={c.compte}
      profil={c.profil}
      reglages={c.reglages}
      telephone={c.telephone}
      visite={coquille.visite}
      onProfil={c.onProfil}
      onReglages={c.onReglages}
      onDonneesModifiees={coquille.recompter}
    />
  ),
};
