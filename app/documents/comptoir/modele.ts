// Counter documents: the small receipt a customer takes away and the sticker
// that follows a device on the bench. Plain data, shared by the print page,
// the PDF and the preview.
import {
  dateDuJour,
  formaterMontant,
  tientDansQr,
  type DescripteurModule,
  type ProfilOrganisation,
} from '../../records';
import { referenceFiche } from '../modele';
import type { FicheDocument } from '../types';
import type { FormatEtiquette, LargeurTicket } from './preferences';

export interface LigneTicket {
  libelle: string;
  valeur: string;
  /** Printed in bold: what the customer looks for first. */
  fort?: boolean;
}

export interface ModeleTicket {
  genre: 'ticket';
  largeurMm: LargeurTicket;
  /** What a thermal head of that paper prints: 72 mm of 80, 48 mm of 58. */
  utileMm: number;
  titre: string;
  reference: string;
  /** The organisation's name, then its further lines and its mentions. */
  entete: string[];
  lignes: LigneTicket[];
  montants: LigneTicket[];
  notes?: LigneTicket;
  garantie?: string;
  signatures: string[];
  pied: string;
  /** The text the QR code holds, or null when it does not fit in one. */
  qr: string | null;
}

export interface ModeleEtiquette {
  genre: 'etiquette';
  format: FormatEtiquette;
  largeurMm: number;
  hauteurMm: number;
  reference: string;
  lignes: string[];
  qr: string | null;
}

export type ModeleComptoir = ModeleTicket | ModeleEtiquette;

export const UTILE_TICKET_MM: Readonly<Record<LargeurTicket, number>> = { 80: 72, 58: 48 };
export const DIMENSIONS_ETIQUETTE: Readonly<Record<FormatEtiquette, { largeurMm: number; hauteurMm: number }>> = {
  '50x30': { largeurMm: 50, hauteurMm: 30 },
  '62x29': { largeurMm: 62, hauteurMm: 29 },
};

/** A line's value is cut past this; a name of several hundred characters must not fill the roll. */
export const LONGUEUR_MAX_VALEUR = 90;
/** The reception notes: enough for a lock code and what was left with the device. */
export const LONGUEUR_MAX_NOTES = 280;
export const LIGNES_MAX_NOTES = 6;

export const MESSAGE_QR_TROP_LONG = 'Référence trop longue pour un code QR : le document est imprimé sans code.';

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

function couper(valeur: string, max: number): string {
  const caracteres = Array.from(valeur);
  return caracteres.length <= max ? valeur : caracteres.slice(0, max - 1).join('').trimEnd() + '…';
}

/** One line of text: blanks folded, cut at a length a receipt can hold. */
export function texteLigne(valeur: unknown, max = LONGUEUR_MAX_VALEUR): string {
  return couper(texte(valeur).replace(/\s+/g, ' ').trim(), max);
}

/** Notes keep their line breaks, up to a few lines and a few hundred characters. */
export function texteNotes(valeur: unknown): string {
  const lignes = texte(valeur)
    .split(/\r\n|\r|\n/)
    .map((l) => l.replace(/\s+/g, ' ').trim())
    .filter((l) => l !== '');
  let resultat = lignes.slice(0, LIGNES_MAX_NOTES).join('\n');
  if (lignes.length > LIGNES_MAX_NOTES) resultat += ' …';
  return couper(resultat, LONGUEUR_MAX_NOTES);
}

interface Piece {
  titre: string;
  lignes: (f: FicheDocument) => LigneTicket[];
  montants: (f: FicheDocument, devise: string) => LigneTicket[];
  notes?: string;
  garantie?: string;
  signatures: string[];
}

const ligne = (libelle: string, valeur: unknown, fort = false): LigneTicket => ({ libelle, valeur: texteLigne(valeur), ...(fort ? { fort } : {}) });
const montant = (libelle: string, valeur: unknown, devise: string, fort = false): LigneTicket => ({
  libelle,
  valeur: formaterMontant(valeur, devise),
  ...(fort ? { fort } : {}),
});

const REPARATIONS = 'module1';
const RECONDITIONNES = 'module2';
const CAISSE = 'module5';

const PIECES: Readonly<Record<string, Piece>> = {
  [REPARATIONS]: {
    titre: 'Ticket de dépôt',
    lignes: (f) => [
      ligne('Dépôt', f.date_depot),
      ligne('Retrait prévu', f.date_livraison),
      ligne('Client', f.nom_client, true),
      ligne('Appareil', f.modele_appareil, true),
      ligne('IMEI', f.numero_imei),
      ligne('Intervention', f.type_panne),
      ligne('Paiement', f.mode_paiement),
      ligne('État', f.statut),
    ],
    montants: (f, d) => [montant('Total', f.montant_total, d), montant('Payé', f.montant_verse, d), montant('Reste', f.reste_a_payer, d, true)],
    notes: 'État réception',
    garantie: 'Garantie 30 jours sur la réparation effectuée.',
    signatures: ['Signature client', 'Signature atelier'],
  },
  [RECONDITIONNES]: {
    titre: 'Reçu de vente',
    lignes: (f) => [
      ligne('Mise en vente', f.date_entree),
      ligne('Appareil', f.modele_stockage, true),
      ligne('IMEI', f.numero_imei),
      ligne('Grade', f.grade_etat),
      ligne('Batterie', f.etat_batterie),
      ligne('Quantité', f.quantite),
      ligne('État', f.statut),
    ],
    montants: (f, d) => [montant('Prix unitaire', f.prix_unitaire, d), montant('Total', f.montant_total, d, true)],
    notes: 'Points contrôlés',
    garantie: 'Garantie 3 mois à compter de la date de vente.',
    signatures: ['Signature client', 'Signature vendeur'],
  },
  [CAISSE]: {
    titre: 'Reçu de caisse',
    lignes: (f) => [
      ligne('Date', f.date_operation),
      ligne('Type', f.type_operation, true),
      ligne('Motif', f.libelle_operation),
      ligne('Canal', f.mode_paiement),
      ligne('Réf. dossier', f.reference_dossier),
      ligne('Statut', f.statut),
    ],
    montants: (f, d) => [montant('Montant', f.montant, d, true)],
    notes: 'Observations',
    signatures: ['Signature client', 'Signature caisse'],
  },
};

export function moduleAvecTicket(module: DescripteurModule): boolean {
  return module.id in PIECES;
}

export function moduleAvecEtiquette(module: DescripteurModule): boolean {
  return module.id === REPARATIONS;
}

function enteteOrganisation(profil: ProfilOrganisation): string[] {
  const lignes = [profil.nomOrganisme, ...(profil.niveaux ?? []), ...texte(profil.mentionsDroite).split(/\r\n|\r|\n/)];
  return lignes.map((l) => texteLigne(l)).filter((l) => l !== '');
}

function deux(n: number): string {
  return String(n).padStart(2, '0');
}

/** The reference: the record's first list column, as on its A4 document. */
function referenceComptoir(module: DescripteurModule, fiche: FicheDocument): string {
  return texteLigne(referenceFiche(module, fiche), 200);
}

export function construireTicket(
  module: DescripteurModule,
  fiche: FicheDocument,
  profil: ProfilOrganisation,
  largeurMm: LargeurTicket,
  maintenant: Date = new Date(),
): ModeleTicket {
  const piece = PIECES[module.id];
  if (!piece) throw new Error(`Pas de ticket pour ${module.nomCourt}.`);
  const devise = profil.devise;
  const reference = referenceComptoir(module, fiche);
  const notes = piece.notes ? texteNotes(fiche.observations) : '';
  return {
    genre: 'ticket',
    largeurMm,
    utileMm: UTILE_TICKET_MM[largeurMm],
    titre: piece.titre,
    reference,
    entete: enteteOrganisation(profil),
    // A field left empty says nothing on a receipt: its line is left out.
    lignes: piece.lignes(fiche).filter((l) => l.valeur !== ''),
    montants: piece.montants(fiche, devise),
    ...(notes && piece.notes ? { notes: { libelle: piece.notes, valeur: notes } } : {}),
    ...(piece.garantie ? { garantie: piece.garantie } : {}),
    signatures: piece.signatures,
    pied: `Édité le ${dateDuJour(maintenant)} à ${deux(maintenant.getHours())}:${deux(maintenant.getMinutes())}`,
    qr: tientDansQr(reference) && reference !== '' ? reference : null,
  };
}

export function construireEtiquette(
  module: DescripteurModule,
  fiche: FicheDocument,
  format: FormatEtiquette,
): ModeleEtiquette {
  const reference = referenceComptoir(module, fiche);
  // Each line is cut so that a sticker never wraps past its height.
  const lignes = [texteLigne(fiche.nom_client, 34), texteLigne(fiche.modele_appareil, 34), texteLigne(fiche.date_depot ? `Dépôt ${texte(fiche.date_depot)}` : '', 34)];
  return {
    genre: 'etiquette',
    format,
    ...DIMENSIONS_ETIQUETTE[format],
    reference,
    lignes: lignes.filter((l) => l !== ''),
    qr: tientDansQr(reference) && reference !== '' ? reference : null,
  };
}

/** "ticket-" or "etiquette-" + the reference, made safe for a file name by the save itself. */
export function nomFichierComptoir(modele: ModeleComptoir): string {
  return `${modele.genre}-${modele.reference}.pdf`;
}

/** What the module screen's message line says after a counter document's action. */
export function messageComptoir(
  modele: ModeleComptoir,
  action: 'impression' | 'export',
  resultat: { ok: boolean; message?: string } | null,
  erreur?: unknown,
): string {
  if (erreur !== undefined) {
    const texte = erreur instanceof Error ? erreur.message : String(erreur);
    return (action === 'export' ? 'Erreur export PDF : ' : 'Erreur impression : ') + texte;
  }
  const quoi = modele.genre === 'ticket' ? 'Ticket envoyé' : 'Étiquette envoyée';
  if (action === 'impression') return resultat?.ok ? `${quoi} vers l'imprimante.` : resultat?.message || 'Impression impossible.';
  return resultat?.message || (resultat?.ok ? 'Export PDF terminé.' : "Échec de l'export PDF.");
}
