import type { FormEvent } from 'react';

import { useEtatConserve } from '../../ui';
import { filtrerPin, type SaisieCollaborateur } from '../comptes';
import type { Invitation } from '../invitations';
import { creerCollaborateur, type ResultatEquipe } from '../operations';
import { ROLES_COLLABORATEUR, type Role } from '../roles';

export function FormulaireCollaborateur(p: {
  occupe: boolean;
  cleSaisie: string;
  telephoneInitial: string;
  nomWifi: string;
  onNomWifi: (v: string) => void;
  invitations: Invitation[];
  adresseBase: () => string;
  auteur: string;
  executer: (action: () => Promise<ResultatEquipe | null>) => Promise<boolean>;
}) {
  const [saisie, setSaisie] = useEtatConserve<SaisieCollaborateur>(p.cleSaisie, () => ({
    nomComplet: '',
    identifiant: '',
    motDePasse: '',
    pin: '',
    role: 'operateur',
    telephone: p.telephoneInitial,
  }));
  const maj = (champ: keyof SaisieCollaborateur, valeur: string) => setSaisie((s) => ({ ...s, [champ]: valeur }));

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (p.occupe) return;
    const ok = await p.executer(() => creerCollaborateur(saisie, p.invitations, p.adresseBase(), p.auteur));
    // Role, number and Wi-Fi name stay for the next collaborator.
    if (ok) setSaisie((s) => ({ ...s, nomComplet: '', identifiant: '', motDePasse: '', pin: '' }));
  };

  return (
    <form onSubmit={soumettre} noValidate>
      <div className="talven-grille-champs">
        <div className="talven-champ-bloc">
          <label htmlFor="co-nom">Nom complet *</label>
          <input id="co-nom" data-testid="collab-nom" value={saisie.nomComplet} onChange={(e) => maj('nomComplet', e.target.value)} />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-id">Identifiant *</label>
          <input id="co-id" data-testid="collab-id" autoComplete="off" value={saisie.identifiant} onChange={(e) => maj('identifiant', e.target.value)} />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-mdp">Mot de passe *</label>
          <input
            id="co-mdp"
            data-testid="collab-mdp"
            type="password"
            autoComplete="new-password"
            placeholder="6 caractères min."
            value={saisie.motDePasse}
            onChange={(e) => maj('motDePasse', e.target.value)}
          />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-pin">PIN (6 chiffres) *</label>
          <input
            id="co-pin"
            data-testid="collab-pin"
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            value={saisie.pin}
            onChange={(e) => maj('pin', filtrerPin(e.target.value))}
          />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-role">Rôle</label>
          <select id="co-role" data-testid="collab-role" value={saisie.role} onChange={(e) => maj('role', e.target.value as Role)}>
            {ROLES_COLLABORATEUR.map((r) => (
              <option key={r.role} value={r.role}>
                {r.texte}
              </option>
            ))}
          </select>
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-tel">N° WhatsApp</label>
          <input id="co-tel" type="tel" inputMode="tel" value={saisie.telephone} onChange={(e) => maj('telephone', e.target.value)} />
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="co-wifi">Nom Wi-Fi</label>
          <input id="co-wifi" value={p.nomWifi} onChange={(e) => p.onNomWifi(e.target.value)} />
        </div>
      </div>
      <button type="submit" className="talven-btn talven-btn-primaire" data-testid="btn-creer-collab" disabled={p.occupe}>
        {p.occupe ? 'Création sécurisée…' : 'Créer collaborateur & invitation 15 min'}
      </button>
    </form>
  );
}
