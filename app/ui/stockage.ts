// Key-value storage reached through one small door so that a browser that
// refuses storage (private mode, quota) never breaks a screen.

export interface StockageCle {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem(cle: string): void;
}

// Merely naming localStorage throws in some browsers when storage is blocked.
export function stockageLocal(): StockageCle | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The tab's own storage: the open session lives here, so a new window asks for the PIN. */
export function stockageSession(): StockageCle | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

export function lireCle(stockage: StockageCle | null, cle: string): string | null {
  try {
    return stockage ? stockage.getItem(cle) : null;
  } catch {
    return null;
  }
}

export function ecrireCle(stockage: StockageCle | null, cle: string, valeur: string): void {
  try {
    stockage?.setItem(cle, valeur);
  } catch {
    /* storage full or refused: the preference lives for this run only */
  }
}

export function retirerCle(stockage: StockageCle | null, cle: string): void {
  try {
    stockage?.removeItem(cle);
  } catch {
    /* ignored like every other storage failure */
  }
}
