// Digests of journal lots off the page's thread. A lot comes as one text and
// the length of each entry's part, which cost next to nothing to pass; the
// digests go back as one text of 64 hex digits each.
import { empreinteSha256, empreintesSha256Natives } from '../empreinte';
import { empreintesLot } from '../pbkdf2/empreintesLot';

export interface LotTextes {
  numero: number;
  texte: string;
  longueurs: Int32Array;
}

self.onmessage = async (e: MessageEvent<LotTextes>) => {
  const { numero, texte, longueurs } = e.data;
  const textes: string[] = new Array(longueurs.length);
  for (let i = 0, debut = 0; i < longueurs.length; debut += longueurs[i++]) textes[i] = texte.slice(debut, debut + longueurs[i]);
  const empreintes =
    (await empreintesLot(textes).catch(() => undefined)) ?? ((await empreintesSha256Natives(textes)) ?? textes.map(empreinteSha256)).join('');
  self.postMessage({ numero, empreintes });
};
