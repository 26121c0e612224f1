import type { ResultatVerification } from '../../records';

/** AAAA-MM-JJ HH:MM:SS from the stored ISO instant. */
export function horodatageAffiche(iso: string): string {
  return String(iso ?? '').replace('T', ' ').slice(0, 19);
}

export function empreinteCourte(hash: string): string {
  return String(hash ?? '').slice(0, 12);
}

export function texteVerification(r: ResultatVerification): string {
  return r.intact ? 'Chaîne SHA-256 intacte (' + r.total + ' entrées).' : "Anomalie détectée à l'index " + r.anomalieIndex + '.';
}
