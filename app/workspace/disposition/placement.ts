// Form layout engine: a width profile and weight per field, rows of at most
// four fields, integer percentages per row.
import type { ChampDisposable, PlacementChamp, ProfilLargeur } from './types';

interface Poids {
  profil: ProfilLargeur;
  poidsBase: number;
}

const LIEUX =
  /adresse|rue|avenue|boulevard|voie|lieu|emplacement|etablissement|universite|centre|organisme|prestataire|fournisseur|grossiste|bailleur|compagnie|hotel|destination|consulat|departement|ministere|classe_therapeutique|categorie|rubrique|poste|volet|bloc|service|guichet|chapitre|procedure|itineraire|trajet|bien|logement|immeuble|fonction|signataire_fonction|mutuelle|entite/i;

const TEXTE_LONG =
  /observations?|commentaires?|remarques?|notes?_?long|description_?long|protocole|programme_?detail|consignes|bibliographie/i;

const CLES_COMPACTES =
  /^(?:age|coefficient|coef|credits?(?:_ects|_valides)?|seuil|seuil_alerte|seuil_mini|nb_[a-z0-9_]+|nombre_[a-z0-9_]+|quantite|quantite_stock|qte|effectif|effectif_presents|nouveaux_visiteurs|taille_foyer|duree|duree_jours|duree_minutes|heures|heures_prevues|temps_compose|note|note_obtenue|note_visee|taux|pourcent|pourcentage|rang|etage|places|chambres|pax|score|code_postal|cp)$/i;

const NUMERIQUE_LARGE =
  /kilometr|compteur|annee|surface|superficie|montant|prix|cout|valeur|budget|solde|reste|verse|attendu|salaire|loyer|taxe/i;

const REFERENCE_CLE = /^(?:code|ref|reference|numero|num|matricule)(?:_|$)/i;

const NOMS =
  /nom_complet|nom_prenom|client_nom|patient_nom|conducteur_nom|nom_patient|nom_client|nom_fidele|nom_organisme|nom_structure|signataire_nom|chauffeur|beneficiaire|employe|salarie|fidele|responsable|prescripteur|enseignant|designation|intitule|libelle|motif|sujet|theme|objet|formation|matiere|medicament|article|prestation|evenement|email|courriel/i;

const MODERES =
  /ville|commune|localite|quartier|cellule|pays|zone|telephone|tel|whatsapp|date|statut|etat|mode_|sens|type_|session|serie|niveau|salle|amphi|rayon|creneau|plaque|immatriculation|lot|code|ref|reference|numero|num|matricule|civilite|sexe|genre|pin|identifiant|kilometr|surface|superficie/i;

const DEBUT = '(?<![\\p{L}\\p{N}])';
const FIN = '(?![\\p{L}\\p{N}])';
const mot = (m: string) => new RegExp(DEBUT + m + FIN, 'iu');
const MOT_AGE = mot('[âa]ge');
const MOT_NOM_COMPLET = mot('nom complet');
const MOT_ADRESSE = mot('adresse');
const MOTS_MODERES = mot('(?:ville|commune|localit[ée]|t[ée]l[ée]phone)');

export function profilChamp(champ: ChampDisposable): Poids {
  const cle = champ.cle;
  const libelle = champ.libelle ?? '';
  const type = champ.type;
  if (type === 'textarea' || TEXTE_LONG.test(cle)) return { profil: 'pleine_largeur', poidsBase: 100 };
  if (CLES_COMPACTES.test(cle) || MOT_AGE.test(libelle)) return { profil: 'compact', poidsBase: 10 };
  if ((type === 'entier' || type === 'decimal') && !NUMERIQUE_LARGE.test(cle)) return { profil: 'compact', poidsBase: 10 };
  if (['date', 'montant', 'calcule', 'statut', 'booleen'].includes(type)) return { profil: 'modere', poidsBase: 20 };
  if (REFERENCE_CLE.test(cle)) return { profil: 'modere', poidsBase: 20 };
  if (type === 'select') {
    const longue = (champ.options ?? []).some((o) => o.length > 24);
    return longue || LIEUX.test(cle) ? { profil: 'genereux', poidsBase: 30 } : { profil: 'modere', poidsBase: 20 };
  }
  if (NOMS.test(cle) || MOT_NOM_COMPLET.test(libelle)) return { profil: 'etendu', poidsBase: 40 };
  if (LIEUX.test(cle) || MOT_ADRESSE.test(libelle)) return { profil: 'genereux', poidsBase: 30 };
  if (MODERES.test(cle) || MOTS_MODERES.test(libelle)) return { profil: 'modere', poidsBase: 20 };
  if (champ.court) return { profil: 'modere', poidsBase: 20 };
  return { profil: 'genereux', poidsBase: 30 };
}

interface Element extends Poids {
  cle: string;
}

export function composerLignes(elements: Element[]): Element[][] {
  const lignes: Element[][] = [];
  let courante: Element[] = [];
  const somme = (l: Element[]) => l.reduce((s, e) => s + e.poidsBase, 0);
  for (const e of elements) {
    if (e.poidsBase >= 100) {
      if (courante.length) lignes.push(courante);
      lignes.push([e]);
      courante = [];
      continue;
    }
    if (courante.length && (somme(courante) + e.poidsBase > 100 || courante.length >= 4)) {
      lignes.push(courante);
      courante = [];
    }
    courante.push(e);
  }
  if (courante.length) lignes.push(courante);
  return reequilibrer(lignes);
}

function reequilibrer(lignes: Element[][]): Element[][] {
  const somme = (l: Element[]) => l.reduce((s, e) => s + e.poidsBase, 0);
  let i = 1;
  while (i < lignes.length) {
    const ligne = lignes[i];
    const precedente = lignes[i - 1];
    if (ligne.length === 1 && ligne[0].poidsBase <= 30 && precedente[0].poidsBase < 100) {
      if (precedente.length < 4 && somme(precedente) + ligne[0].poidsBase <= 115) {
        precedente.push(ligne[0]);
        lignes.splice(i, 1);
        continue;
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop()!);
    }
    i++;
  }
  return lignes;
}

export function pourcentagesLigne(poids: number[]): number[] {
  const n = poids.length;
  if (n === 1) return [100];
  const total = poids.reduce((s, p) => s + p, 0);
  if (total <= 0) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => part + (i === 0 ? 100 - part * n : 0));
  }
  if (total === 100) return [...poids];
  const exacts = poids.map((p) => (p * 100) / total);
  const parts = exacts.map((x) => Math.max(10, Math.floor(x)));
  let somme = parts.reduce((s, p) => s + p, 0);
  if (somme < 100) {
    const ordre = poids
      .map((p, i) => ({ i, frac: exacts[i] - Math.floor(exacts[i]), p }))
      .sort((a, b) => b.frac - a.frac || b.p - a.p || a.i - b.i);
    for (let k = 0; somme < 100; k = (k + 1) % n) {
      parts[ordre[k].i]++;
      somme++;
    }
  } else if (somme > 100) {
    for (let passe = 0; passe < 4 && somme > 100; passe++) {
      const ordre = parts.map((p, i) => ({ p, i })).sort((a, b) => b.p - a.p || a.i - b.i);
      for (const { i } of ordre) {
        if (somme <= 100) break;
        if (parts[i] <= 10) continue;
        parts[i]--;
        somme--;
      }
    }
  }
  return parts;
}

export function placerChamps(champs: readonly ChampDisposable[]): Record<string, PlacementChamp> {
  const elements = champs.map((c) => ({ cle: c.cle, ...profilChamp(c) }));
  const resultat: Record<string, PlacementChamp> = {};
  composerLignes(elements).forEach((ligne, ligneIndex) => {
    const parts = pourcentagesLigne(ligne.map((e) => e.poidsBase));
    ligne.forEach((e, k) => {
      resultat[e.cle] = { profil: e.profil, poidsBase: e.poidsBase, pourcentage: parts[k], ligneIndex };
    });
  });
  return resultat;
}
