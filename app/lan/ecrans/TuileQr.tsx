import { useMemo } from 'react';

import { adresseImageQr } from '../../records';

/** The invitation link as a QR code on a white framed tile. */
export function TuileQr({ lien, code }: { lien: string; code: string }) {
  const adresse = useMemo(() => adresseImageQr(lien, 200), [lien]);
  return (
    <figure className="talven-tuile-qr">
      <img src={adresse} width={176} height={176} alt={'QR Code invitation ' + code} data-testid="qr-invitation-wifi" />
      <figcaption>Scanner pour rejoindre</figcaption>
    </figure>
  );
}
