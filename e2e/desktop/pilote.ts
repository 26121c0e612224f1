// Scripts that play the user's part in a window started without automation
// (WebKit ignores window.print() under WebDriver): they unlock with the PIN, then
// run `etapes`, where `attendre(trouver)` waits for an element and `parTest(id)`
// finds one by its test id.
export function scriptPilote(pin: string, etapes: string): string {
  return `(async () => {
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    const attendre = async (trouver) => {
      for (;;) {
        const e = trouver();
        if (e) return e;
        await pause(100);
      }
    };
    const parTest = (id) => () => document.querySelector('[data-testid="' + id + '"]');
    const pin = await attendre(parTest('login-pin'));
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(pin, ${JSON.stringify(pin)});
    pin.dispatchEvent(new Event('input', { bubbles: true }));
    (await attendre(parTest('bouton-deverrouiller'))).click();
    ${etapes}
  })();`;
}
