// A derivation off the page's thread. The worker loads and warms the module
// as soon as it starts, so that a worker made ahead of time is ready when the
// first secret arrives; it then serves one request after another.
import { moteurPbkdf2, pbkdf2Sha256, prechaufferMoteur, type MoteurPbkdf2 } from './moteur';

export type CorpsDemandePbkdf2 =
  | { type: 'prechauffer' }
  | { type: 'deriver'; secret: Uint8Array; sel: Uint8Array; iterations: number; octets: number };
export type DemandePbkdf2 = CorpsDemandePbkdf2 & { id: number };

export type ReponsePbkdf2 = { id: number; octets?: Uint8Array; moteur?: MoteurPbkdf2; erreur?: string };

const pret = prechaufferMoteur().catch(() => undefined);

self.onmessage = async (evenement: MessageEvent<DemandePbkdf2>) => {
  const demande = evenement.data;
  let reponse: ReponsePbkdf2;
  try {
    await pret;
    if (demande.type === 'prechauffer') reponse = { id: demande.id, moteur: await moteurPbkdf2() };
    else {
      reponse = { id: demande.id, octets: await pbkdf2Sha256(demande.secret, demande.sel, demande.iterations, demande.octets) };
      demande.secret.fill(0);
    }
  } catch (e) {
    reponse = { id: demande.id, erreur: String(e) };
  }
  self.postMessage(reponse);
};
