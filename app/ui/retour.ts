// The back action travels as window events with fixed names ("talven-back",
// "talven-back-module", "talven-back-cal"), so that any part of the page can
// ask for it or take its turn. Screens use the hooks below instead of the
// events themselves.
import { useEffect, useRef } from 'react';

export const EVENEMENT_RETOUR = 'talven-back';
export const EVENEMENT_RETOUR_ECRAN = 'talven-back-module';
export const EVENEMENT_RETOUR_SURCOUCHE = 'talven-back-cal';

/** Asks the shell for the back action (header and context bar buttons). */
export function demanderRetour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

let surcouchesOuvertes = 0;

/** True while a popover registered with `useFermerSurRetour` is open. */
export function surcoucheOuverte(): boolean {
  return surcouchesOuvertes > 0;
}

/** Closes every open popover; the shell does this before anything else on back. */
export function fermerSurcouches(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR_SURCOUCHE));
}

/** A popover (calendar…) that the back action closes before anything else while `ouvert`. */
export function useFermerSurRetour(ouvert: boolean, fermer: () => void): void {
  const rappel = useRef(fermer);
  rappel.current = fermer;
  useEffect(() => {
    if (!ouvert) return;
    surcouchesOuvertes++;
    const surRetour = () => rappel.current();
    window.addEventListener(EVENEMENT_RETOUR_SURCOUCHE, surRetour);
    return () => {
      surcouchesOuvertes--;
      window.removeEventListener(EVENEMENT_RETOUR_SURCOUCHE, surRetour);
    };
  }, [ouvert]);
}

/**
 * The screen's own turn, after popovers, dialogs and drawers: `consommer`
 * closes its innermost open part and returns true, or returns false to let
 * the shell pop its history.
 */
export function useRetourEcran(consommer: () => boolean): void {
  const rappel = useRef(consommer);
  rappel.current = consommer;
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (rappel.current()) e.preventDefault();
    };
    window.addEventListener(EVENEMENT_RETOUR_ECRAN, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_ECRAN, surRetour);
  }, []);
}

/** Offers the back action to the screen; true when the screen consumed it. */
export function proposerRetourEcran(): boolean {
  return !window.dispatchEvent(new Event(EVENEMENT_RETOUR_ECRAN, { cancelable: true }));
}

// Dialogs that the back action closes, in its third step (after popovers and the
// leave-form guard): a stack, so that back closes the one opened last.
const dialoguesOuverts: { fermer: () => void }[] = [];

/** True while a dialog registered with `useFermerDialogueSurRetour` is open. */
export function dialogueOuvert(): boolean {
  return dialoguesOuverts.length > 0;
}

/** Closes the dialog opened last; the shell calls this on back. */
export function fermerDialogue(): void {
  dialoguesOuverts[dialoguesOuverts.length - 1]?.fermer();
}

/** A dialog that the back action closes while it is mounted. */
export function useFermerDialogueSurRetour(fermer: () => void): void {
  const rappel = useRef(fermer);
  rappel.current = fermer;
  useEffect(() => {
    const entree = { fermer: () => rappel.current() };
    dialoguesOuverts.push(entree);
    return () => {
      dialoguesOuverts.splice(dialoguesOuverts.indexOf(entree), 1);
    };
  }, []);
}
