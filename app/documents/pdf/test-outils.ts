// Shared by the PDF tests: sample documents and tiny images as data URLs.
import { crc32, deflateSync } from 'node:zlib';
import { appliquerCalculs, fusionnerProfil, moduleParId, type ProfilOrganisation } from '../../records';
import { construireDocumentFiche, construireDocumentListe, type ContexteDocument } from '../modele';
import { titreDocumentListe } from '../nommage';
import type { FicheDocument, ModeleDocument, Orientation, PreferencesTableau } from '../types';

export const MAINTENANT = new Date(2026, 10, 29, 10, 30);
export const REPARATIONS = moduleParId('module1');

function morceau(type: string, donnees: Buffer): Buffer {
  const longueur = Buffer.alloc(4);
  longueur.writeUInt32BE(donnees.length);
  const corps = Buffer.concat([Buffer.from(type, 'ascii'), donnees]);
  const somme = Buffer.alloc(4);
  somme.writeUInt32BE(crc32(corps));
  return Buffer.concat([longueur, corps, somme]);
}

/** A plain-coloured RGB PNG, enough to see where an image lands. */
export function pngDataUrl(largeur: number, hauteur: number, [r, g, b]: [number, number, number]): string {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(largeur, 0);
  ihdr.writeUInt32BE(hauteur, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const ligne = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: largeur }, () => [r, g, b]).flat())]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: hauteur }, () => ligne)));
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    morceau('IHDR', ihdr),
    morceau('IDAT', pixels),
    morceau('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

/** `nombre` repairs cycled from the samples, each with its own number and id. */
export function reparations(nombre: number): FicheDocument[] {
  const exemples = REPARATIONS.exemples;
  return Array.from({ length: nombre }, (_, i) => ({
    ...appliquerCalculs(REPARATIONS, { ...exemples[i % exemples.length] }),
    numero_fiche: `ATL-REP-${String(i + 1).padStart(3, '0')}`,
    id: `id-rep-${i}-abcdefgh`,
  }));
}

export function contexteReparations(profil: Partial<ProfilOrganisation> = {}, tableau?: PreferencesTableau): ContexteDocument {
  return { module: REPARATIONS, profil: fusionnerProfil(profil), tableau, maintenant: MAINTENANT };
}

export function listeReparations(nombre: number, orientation: Orientation, profil: Partial<ProfilOrganisation> = {}): ModeleDocument {
  return construireDocumentListe(contexteReparations(profil), reparations(nombre), titreDocumentListe(REPARATIONS), orientation);
}

export function ficheReparation(orientation: Orientation): ModeleDocument {
  return construireDocumentFiche(contexteReparations(), reparations(1)[0], REPARATIONS.objetCentral, orientation);
}
