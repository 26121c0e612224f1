// Read-only record detail with its actions.
import type { DescripteurModule, FicheModule } from '../../records';
import { champStatut, couleurBadge } from '../../records';
import { Badge } from '../../ui';
import { decrireLibelle } from '../disposition';
import type { Orientation } from '../../documents';
import { ValeurChamp } from './Cellule';
import { SelecteurOrientation } from './SelecteurOrientation';

export function VueFiche({
  module, fiche, devise, peutEcrire, peutSupprimer, onSupprimer, onModifier, onWhatsApp, orientation, onOrientation, occupe, onApercu, onImprimer, onExporterPdf, telephone,
  libelleTicket, onTicket, onEtiquette,
}: {
  module: DescripteurModule;
  fiche: FicheModule;
  devise: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onSupprimer: () => void;
  onModifier: () => void;
  onWhatsApp: () => void;
  orientation: Orientation;
  onOrientation: (o: Orientation) => void;
  occupe: boolean;
  onApercu: () => void;
  onImprimer: () => void;
  onExporterPdf: () => void;
  /** On phones the primary button opens the viewer instead of exporting. */
  telephone: boolean;
  /** The receipt button's text ("Ticket 80 mm"), for the records that have one. */
  libelleTicket?: string;
  onTicket?: () => void;
  onEtiquette?: () => void;
}) {
  const premiere = String(fiche[module.colonnes[0]] ?? '').trim();
  const statut = champStatut(module);
  const valeurStatut = statut ? String(fiche[statut.cle] ?? '') : '';
  return (
    <section className="talven-fiche" data-testid={'fiche-' + module.id}>
      <div className="talven-fiche-tete">
        <h2>{'Fiche ' + module.objetCentral + ' — ' + (premiere || String(fiche.id).slice(0, 8))}</h2>
        <p className="talven-fiche-version">
          {'Version ' + (fiche.version_enregistrement ?? '')}
          {valeurStatut && <Badge couleur={couleurBadge(valeurStatut)}>{valeurStatut}</Badge>}
        </p>
      </div>
      <dl className="talven-fiche-champs">
        {module.champs.map((c) => {
          const v = fiche[c.cle];
          const large = c.type === 'textarea' || String(v ?? '').length > 26;
          return (
            <div key={c.cle} className={'talven-fiche-champ' + (large ? ' large' : '')}>
              <dt>{decrireLibelle(c, devise).label}</dt>
              <dd>
                <ValeurChamp champ={c} valeur={v} devise={devise} vide="—" />
              </dd>
            </div>
          );
        })}
      </dl>
      <div className="talven-fiche-actions">
        {peutSupprimer && (
          <button type="button" className="talven-btn talven-btn-danger" data-testid={'supprimer-fiche-' + module.id} onClick={onSupprimer}>
            Supprimer
          </button>
        )}
        {peutEcrire && (
          <button type="button" className="talven-btn talven-btn-primaire" data-testid={'modifier-fiche-' + module.id} onClick={onModifier}>
            Modifier
          </button>
        )}
        <button type="button" className="talven-btn" onClick={onWhatsApp}>
          WhatsApp
        </button>
        {onTicket && (
          <button type="button" className="talven-btn" data-testid={'btn-ticket-' + module.id} onClick={onTicket}>
            {libelleTicket}
          </button>
        )}
        {onEtiquette && (
          <button type="button" className="talven-btn" data-testid={'btn-etiquette-' + module.id} onClick={onEtiquette}>
            Étiquette appareil
          </button>
        )}
        <SelecteurOrientation valeur={orientation} type="fiche" compact prefixe="orientation-fiche" onChange={onOrientation} />
        <button type="button" className="talven-btn" data-testid={'apercu-fiche-' + module.id} onClick={onApercu}>
          Aperçu
        </button>
        <button type="button" className="talven-btn" data-testid={'imprimer-' + module.id} disabled={occupe} onClick={onImprimer}>
          Imprimer
        </button>
        <button type="button" className="talven-btn talven-btn-primaire" data-testid={'pdf-' + module.id} disabled={occupe} onClick={telephone ? onApercu : onExporterPdf}>
          {telephone ? 'PDF interne' : 'Exporter PDF'}
        </button>
      </div>
    </section>
  );
}
