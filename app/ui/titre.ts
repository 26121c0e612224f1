// Keeps a title on one line by shrinking, then tightening, then shrinking again.

export interface TitreAjustable {
  largeur(): number;
  depassement(): number;
  taille(px: number): void;
  espacement(em: number): void;
}

export interface BornesTitre {
  depart: number;
  min1: number;
  espacementMin: number;
  min2: number;
}

export const BORNES_ENTETE: BornesTitre = { depart: 16.5, min1: 11.2, espacementMin: -0.04, min2: 10 };
// The lock screen never drops below 14 px, so its third phase has nothing to do.
export const BORNES_VERROU: BornesTitre = { depart: 20, min1: 14, espacementMin: -0.04, min2: 14 };

const arrondi = (n: number) => Math.round(n * 1000) / 1000;

export function ajusterTitre(t: TitreAjustable, b: BornesTitre = BORNES_ENTETE): { taille: number; espacement: number } {
  let taille = b.depart;
  let espacement = 0;
  t.taille(taille);
  t.espacement(0);
  if (t.largeur() < 40) return { taille, espacement };
  for (let pas = 0; pas < 60 && t.depassement() > 0.5; pas++) {
    if (taille > b.min1) {
      taille = arrondi(Math.max(b.min1, taille - 0.4));
      t.taille(taille);
    } else if (espacement > b.espacementMin) {
      espacement = arrondi(Math.max(b.espacementMin, espacement - 0.005));
      t.espacement(espacement);
    } else if (taille > b.min2) {
      taille = arrondi(Math.max(b.min2, taille - 0.3));
      t.taille(taille);
    } else break;
  }
  return { taille, espacement };
}

export function titreDepuisElement(el: HTMLElement): TitreAjustable {
  return {
    largeur: () => el.clientWidth,
    depassement: () => el.scrollWidth - el.clientWidth,
    taille: (px) => {
      el.style.fontSize = px + 'px';
    },
    espacement: (em) => {
      el.style.letterSpacing = em ? em + 'em' : '';
    },
  };
}

export function libererTitre(el: HTMLElement): void {
  el.style.fontSize = '';
  el.style.letterSpacing = '';
}
