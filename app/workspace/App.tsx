import { useEffect, useState } from 'react';

import { detecterModeCollaborateur, type Detection } from '../lan';
import { NOM_PRODUIT } from '../records';
import { useDetectionClavier } from '../ui';
import { AppCollaborateur } from './shell/AppCollaborateur';
import { AppProprietaire } from './shell/AppProprietaire';

/**
 * Root: first asks whether this page is a collaborator's (loaded from the
 * owner's LAN server), then runs the collaborator's or the owner's start-up.
 */
export function App() {
  const [detection, setDetection] = useState<Detection | null>(null);
  useDetectionClavier();

  useEffect(() => {
    let vivant = true;
    detecterModeCollaborateur().then(
      (d) => vivant && setDetection(d),
      () => vivant && setDetection({ estSecondaire: false, inviteParam: '' }),
    );
    return () => {
      vivant = false;
    };
  }, []);

  if (!detection) return <p className="talven-chargement">{'Chargement de ' + NOM_PRODUIT + '...'}</p>;
  return detection.estSecondaire ? <AppCollaborateur detection={detection} /> : <AppProprietaire />;
}
