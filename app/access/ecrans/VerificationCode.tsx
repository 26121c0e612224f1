import type { FormEvent } from 'react';

import { useEtatConserve } from '../../ui';

import type { Invitation } from '../invitations';
import { validerInvitationManuelle, type ResultatEquipe } from '../operations';

/** The code typed stays when the owner leaves the screen and comes back (kept under `cleSaisie`, forgotten on a lock). */
export function VerificationCode(p: {
  invitations: Invitation[];
  occupe: boolean;
  cleSaisie: string;
  executer: (action: () => Promise<ResultatEquipe | null>) => Promise<boolean>;
}) {
  const [code, setCode] = useEtatConserve(p.cleSaisie, '');
  const valider = async (e: FormEvent) => {
    e.preventDefault();
    if (await p.executer(() => validerInvitationManuelle(p.invitations, code))) setCode('');
  };
  return (
    <form className="talven-verification-code" onSubmit={valider} noValidate>
      <h3>Vérifier un code d&apos;invitation (15 minutes)</h3>
      <div className="talven-ligne-code">
        <input
          className="talven-saisie"
          data-testid="input-rejoindre-code"
          inputMode="numeric"
          placeholder="Code à 6 chiffres"
          aria-label="Code d'invitation"
          value={code}
          onChange={(e) => setCode(e.target.value.replace(/\D/g, '').slice(0, 6))}
        />
        <button type="submit" className="talven-btn" data-testid="btn-valider-code" disabled={p.occupe}>
          Valider l&apos;invitation
        </button>
      </div>
    </form>
  );
}
