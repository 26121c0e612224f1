// A hand scanner types a code as a burst of keys a few milliseconds apart and
// ends it with Enter; a person never types six keys and Enter that fast.

/** Keys further apart than this are a person typing. */
export const ECART_MAX_SCAN_MS = 35;
export const LONGUEUR_MIN_SCAN = 6;

export interface ToucheScan {
  key: string;
  /** The event's own time stamp: when the key arrived, not when the page got to it. */
  timeStamp: number;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

export class DetecteurScan {
  private texte = '';
  private dernier = -Infinity;

  /** Feeds one key; gives the scanned text when it ends a burst, else null. */
  touche(e: ToucheScan): string | null {
    const ecart = e.timeStamp - this.dernier;
    this.dernier = e.timeStamp;
    if (e.ctrlKey || e.altKey || e.metaKey) {
      this.texte = '';
      return null;
    }
    if (e.key === 'Enter') {
      const texte = ecart <= ECART_MAX_SCAN_MS ? this.texte : '';
      this.texte = '';
      return texte.trim().length >= LONGUEUR_MIN_SCAN ? texte.trim() : null;
    }
    if (e.key.length !== 1 && Array.from(e.key).length !== 1) {
      // Shift and other keys without a character leave a burst as it is.
      if (e.key !== 'Shift') this.texte = '';
      return null;
    }
    this.texte = ecart <= ECART_MAX_SCAN_MS ? this.texte + e.key : e.key;
    return null;
  }

  oublier(): void {
    this.texte = '';
    this.dernier = -Infinity;
  }
}

/** Keys typed into a field belong to that field, never to a scan of the workspace. */
export function cibleSaisie(cible: EventTarget | null): boolean {
  if (!cible || typeof (cible as Element).closest !== 'function') return false;
  const el = cible as HTMLElement;
  return el.isContentEditable === true || el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]') !== null;
}
