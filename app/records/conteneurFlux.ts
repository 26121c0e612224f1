// A backup container read from its bytes as they arrive, never as one text:
// at 50,000 records the file is some 300 MB of byte lists, which JSON.parse
// would turn into tens of millions of numbers. The reader checks the whole
// file is one JSON object and keeps only what decryption needs: `sel`, `iv`
// and `donnees` as byte arrays, `iterations` as a number. Anything else in a
// byte list (text, a value over 255) or a file that is not such an object is
// refused as soon as it shows.

export interface ConteneurLu {
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
  iterations?: number;
}

const LISTES = new Set(['sel', 'iv', 'donnees']);
/** A member name longer than this is none of ours: it is checked, not kept. */
const CLE_MAX = 64;
const NOMBRE = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?$/;

class Octets {
  private tampon = new Uint8Array(1024);
  longueur = 0;
  ajouter(o: number): void {
    if (this.longueur === this.tampon.length) {
      const plus = new Uint8Array(this.tampon.length * 2);
      plus.set(this.tampon);
      this.tampon = plus;
    }
    this.tampon[this.longueur++] = o;
  }
  valeur(): Uint8Array {
    return this.tampon.slice(0, this.longueur);
  }
}

type Cadre = { objet: boolean; etat: 'debut' | 'cle' | 'deuxPoints' | 'valeur' | 'suite'; cle: string | null };

const invalide = (quoi: string) => new Error(`Conteneur de sauvegarde invalide : ${quoi}.`);

const estBlanc = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

export class LecteurConteneur {
  private readonly pile: Cadre[] = [];
  private fini = false;
  /** The byte list being filled (a list directly under the top object named sel, iv or donnees). */
  private liste: Octets | null = null;
  private readonly listes = new Map<string, Uint8Array>();
  private iterations: number | undefined;
  // Token in progress.
  private jeton: 'chaine' | 'nombre' | 'litteral' | null = null;
  private texte = '';
  private echappe = 0; // 0: none; 1: after "\"; 2..5: hex digits of \u still to come
  private garderTexte = false;
  private octetsChaine: number[] = [];
  // A plain integer of a byte list, read without building its text.
  private enEntier = false;
  private entier = 0;
  private chiffres = 0;
  private zeroEnTete = false;

  /** Feeds the next bytes of the file. */
  ajouter(octets: Uint8Array): void {
    let i = 0;
    while (i < octets.length) {
      if (this.liste !== null && this.jeton === null) i = this.dansListe(octets, i);
      if (i < octets.length) this.caractere(octets[i++]);
    }
  }

  /**
   * The byte lists are nearly the whole file: their integers, blanks and commas
   * are read here in one loop. Anything else goes back to the general reader.
   */
  private dansListe(o: Uint8Array, i: number): number {
    const cadre = this.pile[this.pile.length - 1];
    const liste = this.liste!;
    for (; i < o.length; i++) {
      const c = o[i];
      if (c >= 0x30 && c <= 0x39) {
        if (!this.enEntier) {
          if (cadre.etat !== 'valeur' && cadre.etat !== 'debut') throw invalide('valeur inattendue');
          this.enEntier = true;
          this.entier = 0;
          this.chiffres = 0;
          this.zeroEnTete = c === 0x30;
        }
        this.entier = this.entier * 10 + (c - 0x30);
        if (++this.chiffres > 3) throw invalide('valeur d’octet hors de 0 à 255');
        continue;
      }
      if (this.enEntier) {
        // A fraction or an exponent: the general reader takes the number over.
        if (c === 0x2e || c === 0x65 || c === 0x45) {
          this.enEntier = false;
          this.jeton = 'nombre';
          this.texte = (this.zeroEnTete && this.chiffres > 1 ? '0' : '') + String(this.entier);
          return i;
        }
        this.enEntier = false;
        if (this.zeroEnTete && this.chiffres > 1) throw invalide('nombre mal formé');
        if (this.entier > 255) throw invalide('valeur d’octet hors de 0 à 255');
        liste.ajouter(this.entier);
        cadre.etat = 'suite';
      }
      if (estBlanc(c)) continue;
      if (c === 0x2c && cadre.etat === 'suite') {
        cadre.etat = 'valeur';
        continue;
      }
      return i;
    }
    return i;
  }

  /** The file has ended: the members decryption needs, or a refusal. */
  terminer(): ConteneurLu {
    if (this.enEntier) throw invalide('fichier incomplet');
    if (this.jeton === 'nombre' || this.jeton === 'litteral') this.finirJeton();
    if (!this.fini || this.jeton !== null) throw invalide('fichier incomplet');
    const sel = this.listes.get('sel');
    const iv = this.listes.get('iv');
    const donnees = this.listes.get('donnees');
    if (!sel || !iv || !donnees) throw invalide('membre manquant');
    return { sel, iv, donnees, ...(this.iterations !== undefined ? { iterations: this.iterations } : {}) };
  }

  private caractere(c: number): void {
    if (this.jeton === 'chaine') return this.dansChaine(c);
    if (this.jeton === 'nombre') {
      if ((c >= 0x30 && c <= 0x39) || c === 0x2d || c === 0x2b || c === 0x2e || c === 0x65 || c === 0x45) {
        if (this.texte.length > 40) throw invalide('nombre trop long');
        this.texte += String.fromCharCode(c);
        return;
      }
      this.finirJeton();
    } else if (this.jeton === 'litteral') {
      if (c >= 0x61 && c <= 0x7a) {
        if (this.texte.length > 5) throw invalide('valeur inconnue');
        this.texte += String.fromCharCode(c);
        return;
      }
      this.finirJeton();
    }
    if (estBlanc(c)) return;
    if (this.fini) throw invalide('contenu après la fin');
    const cadre = this.pile.at(-1);
    if (c === 0x22) return this.commencerChaine(cadre);
    if (c === 0x3a) {
      if (!cadre?.objet || cadre.etat !== 'deuxPoints') throw invalide('« : » inattendu');
      cadre.etat = 'valeur';
      return;
    }
    if (c === 0x2c) {
      if (!cadre || cadre.etat !== 'suite') throw invalide('« , » inattendue');
      cadre.etat = cadre.objet ? 'cle' : 'valeur';
      return;
    }
    if (c === 0x7d || c === 0x5d) return this.fermer(cadre, c === 0x7d);
    // Every other character begins a value.
    this.avantValeur(cadre);
    if (c === 0x7b || c === 0x5b) return this.ouvrir(cadre, c === 0x7b);
    if (this.liste && (c < 0x30 || c > 0x39) && c !== 0x2d) throw invalide('liste d’octets contenant autre chose qu’un nombre');
    if ((c >= 0x30 && c <= 0x39) || c === 0x2d) this.jeton = 'nombre';
    else if (c >= 0x61 && c <= 0x7a) this.jeton = 'litteral';
    else throw invalide('caractère inattendu');
    this.texte = String.fromCharCode(c);
  }

  /** A value may start here: at the top (an object only) or where its container waits for one. */
  private avantValeur(cadre: Cadre | undefined): void {
    if (!cadre) return;
    if (cadre.objet ? cadre.etat !== 'valeur' : cadre.etat !== 'valeur' && cadre.etat !== 'debut') throw invalide('valeur inattendue');
  }

  private valeurFinie(): void {
    const cadre = this.pile.at(-1);
    if (cadre) cadre.etat = 'suite';
    else this.fini = true;
  }

  private ouvrir(cadre: Cadre | undefined, objet: boolean): void {
    if (!cadre && !objet) throw invalide('pas un objet');
    if (this.liste) throw invalide('liste d’octets contenant autre chose qu’un nombre');
    // A list straight under the top object, named sel, iv or donnees: its numbers are kept as bytes.
    if (!objet && this.pile.length === 1 && cadre?.cle !== null && cadre?.cle !== undefined && LISTES.has(cadre.cle)) this.liste = new Octets();
    this.pile.push({ objet, etat: 'debut', cle: null });
  }

  private fermer(cadre: Cadre | undefined, objet: boolean): void {
    if (!cadre || cadre.objet !== objet) throw invalide('fermeture inattendue');
    if (cadre.etat !== 'suite' && cadre.etat !== 'debut') throw invalide('fermeture inattendue');
    this.pile.pop();
    if (this.liste && !objet) {
      const parent = this.pile.at(-1)!;
      this.listes.set(parent.cle!, this.liste.valeur());
      this.liste = null;
    }
    this.valeurFinie();
  }

  private commencerChaine(cadre: Cadre | undefined): void {
    if (this.liste) throw invalide('liste d’octets contenant du texte');
    const cle = !!cadre?.objet && (cadre.etat === 'cle' || cadre.etat === 'debut');
    if (!cle) this.avantValeur(cadre);
    this.jeton = 'chaine';
    this.texte = '';
    this.octetsChaine = [];
    this.echappe = 0;
    // Only a member name of the top object is kept.
    this.garderTexte = cle && this.pile.length === 1;
  }

  private dansChaine(c: number): void {
    if (this.echappe === 1) {
      if (c === 0x75) this.echappe = 5;
      else if ('"\\/bfnrt'.includes(String.fromCharCode(c))) this.echappe = 0;
      else throw invalide('échappement inconnu');
      if (this.garderTexte) this.octetsChaine.push(0x5c, c);
      return;
    }
    if (this.echappe > 1) {
      if (!/[0-9a-fA-F]/.test(String.fromCharCode(c))) throw invalide('échappement inconnu');
      this.echappe = this.echappe === 2 ? 0 : this.echappe - 1;
      if (this.garderTexte) this.octetsChaine.push(c);
      return;
    }
    if (c < 0x20) throw invalide('caractère de contrôle dans un texte');
    if (c === 0x5c) {
      this.echappe = 1;
      return;
    }
    if (c === 0x22) return this.finirChaine();
    if (this.garderTexte && this.octetsChaine.length <= CLE_MAX * 4) this.octetsChaine.push(c);
  }

  private finirChaine(): void {
    this.jeton = null;
    const cadre = this.pile.at(-1);
    if (cadre?.objet && (cadre.etat === 'cle' || cadre.etat === 'debut')) {
      cadre.cle = null;
      if (this.garderTexte && this.octetsChaine.length <= CLE_MAX * 4) {
        cadre.cle = JSON.parse('"' + new TextDecoder('utf-8', { fatal: false }).decode(Uint8Array.from(this.octetsChaine)) + '"') as string;
      }
      cadre.etat = 'deuxPoints';
      return;
    }
    this.valeurFinie();
  }

  private finirJeton(): void {
    const texte = this.texte;
    const nature = this.jeton;
    this.jeton = null;
    if (nature === 'litteral') {
      if (texte !== 'true' && texte !== 'false' && texte !== 'null') throw invalide('valeur inconnue');
      if (this.liste) throw invalide('liste d’octets contenant autre chose qu’un nombre');
    } else {
      if (!NOMBRE.test(texte)) throw invalide('nombre mal formé');
      const n = Number(texte);
      if (this.liste) {
        if (!Number.isInteger(n) || n < 0 || n > 255) throw invalide('valeur d’octet hors de 0 à 255');
        this.liste.ajouter(n);
      } else if (this.pile.length === 1 && this.pile[0].cle === 'iterations') {
        this.iterations = n;
      }
    }
    this.valeurFinie();
  }
}
