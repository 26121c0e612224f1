import type { ChangeEvent } from 'react';

import type { ProfilOrganisation } from '../../records';
import { Icone } from '../../ui';
import { MESSAGE_IMAGE_ILLISIBLE, MESSAGE_MANUSCRIT, MESSAGE_VISUEL_IMPORTE, VISUELS, auManuscrit, avecVisuel, lireImage, type Visuel } from './profil';

export function SectionVisuels(p: {
  profil: ProfilOrganisation;
  onEnregistrer: (profil: ProfilOrganisation, message?: string) => Promise<void>;
  onErreur: (message: string) => void;
}) {
  const importer = async (visuel: Visuel, e: ChangeEvent<HTMLInputElement>) => {
    const fichier = e.target.files?.[0];
    // Reset so that choosing the same file again fires a change.
    e.target.value = '';
    if (!fichier) return;
    let dataUrl: string;
    try {
      dataUrl = await lireImage(fichier);
    } catch {
      p.onErreur(MESSAGE_IMAGE_ILLISIBLE);
      return;
    }
    await p.onEnregistrer(avecVisuel(p.profil, visuel, dataUrl), MESSAGE_VISUEL_IMPORTE);
  };

  return (
    <div id="param-visuels" className="talven-carte">
      <h2>Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      <div className="talven-visuels">
        {VISUELS.map((v) => {
          const image = p.profil[v.champ] as string | undefined;
          return (
            <div key={v.visuel} className="talven-visuel">
              <label className="talven-btn talven-btn-fichier">
                <Icone nom="importer" />
                {v.importer}
                <input type="file" accept="image/png,image/jpeg,image/webp,image/gif,image/bmp" onChange={(e) => void importer(v.visuel, e)} />
              </label>
              <label className="talven-case">
                <input
                  type="checkbox"
                  checked={p.profil[v.drapeau] === true}
                  onChange={(e) => void p.onEnregistrer({ ...p.profil, [v.drapeau]: e.target.checked })}
                />
                {v.case}
              </label>
              {image && (
                <div className="talven-apercu-visuel">
                  <img src={image} alt={v.visuel === 'logo' ? 'Logo' : v.visuel === 'signature' ? 'Signature' : 'Cachet'} />
                </div>
              )}
            </div>
          );
        })}
      </div>
      <button type="button" className="talven-btn" onClick={() => void p.onEnregistrer(auManuscrit(p.profil), MESSAGE_MANUSCRIT)}>
        <Icone nom="crayon" />
        Retour au manuscrit
      </button>
    </div>
  );
}
