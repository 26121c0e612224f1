// Page model of the training screen: module cards, quiz and title preview.
import { expect, type Locator, type Page } from '@playwright/test';
import { ouvrirEcran } from './atelier';

/** Correct option of q1 … q5, whatever the module. */
export const BONNES_REPONSES = [0, 1, 1, 0, 1];

export class PageFormation {
  constructor(readonly page: Page) {}

  get ecran(): Locator {
    return this.page.getByTestId('ecran-formation');
  }
  get message(): Locator {
    return this.page.getByTestId('message-formation');
  }
  get quiz(): Locator {
    return this.page.getByTestId('quiz-formation');
  }
  get apercu(): Locator {
    return this.page.getByTestId('apercu-titre');
  }
  carte(moduleId: string): Locator {
    return this.page.getByTestId('carte-formation-' + moduleId);
  }
  badge(moduleId: string): Locator {
    return this.page.getByTestId('badge-formation-' + moduleId);
  }
  note(moduleId: string): Locator {
    return this.page.getByTestId('note-formation-' + moduleId);
  }
  fiches(moduleId: string): Locator {
    return this.page.getByTestId('fiches-formation-' + moduleId);
  }

  async ouvrir(): Promise<void> {
    await ouvrirEcran(this.page, 'formation');
    await expect(this.ecran).toBeVisible();
  }

  async pratiquer(moduleId: string): Promise<void> {
    await this.carte(moduleId).getByRole('button', { name: "S'entraîner en mode formation" }).click();
  }

  /** Opens the module's quiz and ticks the given option per question (undefined: left blank). */
  async repondre(moduleId: string, choix: readonly (number | undefined)[]): Promise<void> {
    if (!(await this.quiz.isVisible())) await this.page.getByTestId('evaluer-' + moduleId).click();
    await expect(this.quiz).toBeVisible();
    const groupes = this.quiz.locator('fieldset');
    for (const [i, o] of choix.entries()) {
      if (o !== undefined) await groupes.nth(i).getByRole('radio').nth(o).check();
    }
  }

  async corriger(): Promise<void> {
    await this.page.getByTestId('soumettre-quiz-formation').click();
  }

  /** Five correct answers for each module given. */
  async reussir(...moduleIds: string[]): Promise<void> {
    for (const id of moduleIds) {
      await this.repondre(id, BONNES_REPONSES);
      await this.corriger();
      await expect(this.badge(id)).toHaveText('Réussi');
    }
  }

  /** Clicks the preview's download; the browser's file comes back with its name. */
  async telechargerTitre(): Promise<{ nom: string; octets: Buffer }> {
    const [telechargement] = await Promise.all([this.page.waitForEvent('download'), this.page.getByTestId('telecharger-titre-pdf').click()]);
    const flux = await telechargement.createReadStream();
    const morceaux: Buffer[] = [];
    for await (const m of flux) morceaux.push(m as Buffer);
    return { nom: telechargement.suggestedFilename(), octets: Buffer.concat(morceaux) };
  }
}
