// Fake bridges for the wrappers' tests: installed on globalThis, removed after each test.
type Invocation = { commande: string; args: Record<string, unknown> | undefined };

const globale = globalThis as Record<string, unknown>;

export function installerHote(repondre: (commande: string, args?: Record<string, unknown>) => unknown): Invocation[] {
  const appels: Invocation[] = [];
  globale.__TALVEN_HOTE__ = {
    invoke(commande: string, args?: Record<string, unknown>) {
      appels.push({ commande, args });
      try {
        return Promise.resolve(repondre(commande, args));
      } catch (e) {
        return Promise.reject(e);
      }
    },
  };
  return appels;
}

export function installerAndroid(
  operations: Record<string, (args?: Record<string, unknown>) => unknown>,
  natif = true,
): Invocation[] {
  const appels: Invocation[] = [];
  const plugin: Record<string, (args?: Record<string, unknown>) => Promise<unknown>> = {};
  for (const [nom, operation] of Object.entries(operations)) {
    plugin[nom] = async (args) => {
      appels.push({ commande: nom, args });
      return operation(args);
    };
  }
  globale.Capacitor = { isNativePlatform: () => natif, Plugins: { TalvenNative: plugin } };
  return appels;
}

export function retirerPonts(): void {
  delete globale.__TALVEN_HOTE__;
  delete globale.Capacitor;
}
