import { Badge } from '../../ui';
import type { Compte } from '../comptes';
import { libelleRole } from '../roles';

export function TableComptes(p: { comptes: Compte[]; occupe: boolean; onInviter: (c: Compte) => void; onBasculer: (c: Compte) => void }) {
  return (
    <div className="talven-table-conteneur">
      <table className="talven-table talven-table-empilee" data-testid="table-comptes">
        <thead>
          <tr>
            <th>Identifiant</th>
            <th>Nom</th>
            <th>Rôle</th>
            <th>Premier accès</th>
            <th>Statut</th>
            <th>Actions</th>
          </tr>
        </thead>
        <tbody>
          {p.comptes.map((c) => {
            const proprietaire = c.role === 'proprietaire';
            return (
              <tr key={c.id} data-identifiant={c.identifiant}>
                <td data-libelle="Identifiant">
                  <strong>{c.identifiant}</strong>
                </td>
                <td data-libelle="Nom">{c.nom_complet}</td>
                <td data-libelle="Rôle">{libelleRole(c.role)}</td>
                <td data-libelle="Premier accès">{proprietaire ? '—' : c.premier_acces ? <Badge couleur="orange">À personnaliser</Badge> : <Badge couleur="vert">Personnalisé</Badge>}</td>
                <td data-libelle="Statut">{c.actif ? <Badge couleur="vert">Actif</Badge> : <Badge couleur="rouge">Révoqué</Badge>}</td>
                <td data-libelle="Actions">
                  {proprietaire ? (
                    'Maître'
                  ) : (
                    <div className="talven-actions talven-actions-ligne">
                      {c.actif && (
                        <button type="button" className="talven-btn" disabled={p.occupe} onClick={() => p.onInviter(c)}>
                          Inviter (15 min)
                        </button>
                      )}
                      <button
                        type="button"
                        className={'talven-btn' + (c.actif ? ' talven-btn-danger' : '')}
                        disabled={p.occupe}
                        onClick={() => p.onBasculer(c)}
                      >
                        {c.actif ? 'Révoquer' : 'Réactiver'}
                      </button>
                    </div>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
