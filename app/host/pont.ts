// Which native side, if any, the page is talking to. Detection runs at every
// call and is never cached: the host injects its bridge before the page runs,
// but a test or a late-loading shell may change what is there.
//
// Host bridge: `window.__TALVEN_HOTE__`, an object whose `invoke(cmd, args)`
//   returns a promise of the command's text (or undefined) and rejects with the
//   command's French error text.
// Android bridge: a Capacitor-style shell, `window.Capacitor.isNativePlatform()`
//   true and the plug-in object `window.Capacitor.Plugins.TalvenNative`, whose
//   methods each take one record and return a promise.

export interface PontHote {
  invoke(commande: string, args?: Record<string, unknown>): Promise<unknown>;
}

export type OperationAndroid = (args?: Record<string, unknown>) => Promise<unknown>;
export type PluginAndroid = Record<string, OperationAndroid | undefined>;

interface FenetreAvecPonts {
  __TALVEN_HOTE__?: unknown;
  Capacitor?: {
    isNativePlatform?: () => boolean;
    Plugins?: { TalvenNative?: unknown };
  };
}

function fenetre(): FenetreAvecPonts {
  return globalThis as unknown as FenetreAvecPonts;
}

export function pontHote(): PontHote | null {
  const candidat = fenetre().__TALVEN_HOTE__ as { invoke?: unknown } | undefined;
  if (candidat && typeof candidat.invoke === 'function') return candidat as PontHote;
  return null;
}

export function pontAndroid(): PluginAndroid | null {
  try {
    const capacitor = fenetre().Capacitor;
    if (!capacitor || typeof capacitor.isNativePlatform !== 'function' || !capacitor.isNativePlatform()) return null;
    const plugin = capacitor.Plugins?.TalvenNative;
    return plugin && typeof plugin === 'object' ? (plugin as PluginAndroid) : null;
  } catch {
    return null;
  }
}

/** Native when either bridge is present: only then may the page offer LAN sharing. */
export function estNatif(): boolean {
  return pontHote() !== null || pontAndroid() !== null;
}

/** The text of a rejection: bridges reject with a string, libraries with an Error. */
export function texteErreur(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (erreur instanceof Error) return erreur.message;
  if (erreur && typeof erreur === 'object' && 'message' in erreur) return String((erreur as { message: unknown }).message);
  return String(erreur);
}

/** Calls an Android operation; a missing one fails like a rejected call. */
export async function appelerAndroid(
  plugin: PluginAndroid,
  operation: string,
  args?: Record<string, unknown>,
): Promise<unknown> {
  const methode = plugin[operation];
  if (typeof methode !== 'function') throw new Error(`opération Android ${operation} indisponible`);
  return methode.call(plugin, args);
}
