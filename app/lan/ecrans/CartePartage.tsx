import type { ReactNode } from 'react';

import { libelleRole } from '../../access';
import type { SessionWifi } from '../../host';
import { Badge, Icone, useActionOccupee } from '../../ui';
import { libelleSession, MESSAGES_PARTAGE } from '../partage';
import type { PartageEnCours } from './usePartageWifi';

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

export function heureActivite(ms: unknown): string {
  const n = Number(ms);
  if (!Number.isFinite(n) || n <= 0) return '—';
  const d = new Date(n);
  return `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}:${deuxChiffres(d.getSeconds())}`;
}

/** First card of the Équipe screen: the switch, its badge and the connected devices. */
export function CartePartage(p: { partage: PartageEnCours; ligneMessage: ReactNode; onMessage: (m: string) => void }) {
  const { statut } = p.partage;
  const { occupe, executer } = useActionOccupee();
  const agir = (action: () => Promise<{ message: string }>) =>
    executer(async () => {
      p.onMessage((await action()).message);
    });
  return (
    <div className="talven-carte talven-carte-partage">
      <div className="talven-carte-entete">
        <div>
          <h2>Partage Wi-Fi local multi-appareils</h2>
          <p>
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR
            Code sur le même réseau Wi-Fi.
          </p>
        </div>
        <div className="talven-actions">
          {statut.actif ? (
            <Badge couleur="vert" testId="badge-serveur-wifi">
              {'Actif · ' + statut.url_base}
            </Badge>
          ) : (
            <Badge couleur="gris" testId="badge-serveur-wifi">
              Serveur Wi-Fi arrêté
            </Badge>
          )}
          <button
            type="button"
            data-testid="btn-toggle-wifi"
            className={'talven-btn ' + (statut.actif ? 'talven-btn-danger' : 'talven-btn-primaire')}
            disabled={occupe}
            onClick={() => void agir(p.partage.basculer)}
          >
            <Icone nom="equipe" />
            {statut.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
          </button>
        </div>
      </div>
      {p.partage.preparation !== null && (
        <p data-testid="preparation-partage" role="status">
          {MESSAGES_PARTAGE.preparation(p.partage.preparation)}
        </p>
      )}
      {p.ligneMessage}
      {statut.actif && (
        <div className="talven-cadre" data-testid="appareils-wifi">
          <h3>{'Appareils secondaires connectés (' + statut.sessions.length + ')'}</h3>
          {statut.sessions.length === 0 ? (
            <p>
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien
              d&apos;invitation (15 min).
            </p>
          ) : (
            <TableAppareils sessions={statut.sessions} occupe={occupe} onRevoquer={(s) => void agir(() => p.partage.revoquer(String(s.token), libelleSession(s)))} />
          )}
        </div>
      )}
    </div>
  );
}

function TableAppareils(p: { sessions: SessionWifi[]; occupe: boolean; onRevoquer: (s: SessionWifi) => void }) {
  return (
    <div className="talven-table-conteneur">
      <table className="talven-table talven-table-empilee" data-testid="table-appareils-wifi">
        <thead>
          <tr>
            <th>Collaborateur</th>
            <th>Rôle</th>
            <th>Appareil</th>
            <th>Dernière activité</th>
            <th>Action</th>
          </tr>
        </thead>
        <tbody>
          {p.sessions.map((s) => (
            <tr key={String(s.token)} data-identifiant={String(s.identifiant ?? '')}>
              <td data-libelle="Collaborateur">{String(s.nom_complet ?? '') + ' (' + String(s.identifiant ?? '') + ')'}</td>
              <td data-libelle="Rôle">{libelleRole(s.role)}</td>
              <td data-libelle="Appareil">{String(s.device_label ?? '')}</td>
              <td data-libelle="Dernière activité">{heureActivite(s.derniere_activite_ms)}</td>
              <td data-libelle="Action">
                <button type="button" className="talven-btn talven-btn-danger" disabled={p.occupe} onClick={() => p.onRevoquer(s)}>
                  Révoquer cet appareil
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
