// Page model of a module screen: list, record form, dual date field, detail.
import { expect, type Locator, type Page } from '@playwright/test';
import { installerProprietaire, ouvrirModule } from './atelier';

/** Numbers as the screens show them: groups split by no-break spaces. */
export function montant(texte: string): RegExp {
  return new RegExp('^' + texte.replace(/ /g, '[\\s\\u00a0\\u202f]') + '$');
}

export class PageModule {
  constructor(
    readonly page: Page,
    readonly moduleId: string,
  ) {}

  get ecran(): Locator {
    return this.page.getByTestId('module-' + this.moduleId);
  }
  get liste(): Locator {
    return this.page.getByTestId('liste-' + this.moduleId);
  }
  get lignes(): Locator {
    return this.liste.locator('tbody tr:not(.talven-espaceur)');
  }
  get message(): Locator {
    return this.page.getByTestId('message-info-module');
  }
  get boutonAjouter(): Locator {
    return this.page.getByTestId('ajouter-' + this.moduleId);
  }
  get formulaire(): Locator {
    return this.ecran.locator('form.talven-formulaire');
  }
  get fiche(): Locator {
    return this.page.getByTestId('fiche-' + this.moduleId);
  }
  get compte(): Locator {
    return this.ecran.locator('.talven-module-compte');
  }

  get importerCsv(): Locator {
    return this.page.getByTestId('csv-import-' + this.moduleId);
  }
  get exporterCsv(): Locator {
    return this.page.getByTestId('csv-export-' + this.moduleId);
  }
  get boutonAlignement(): Locator {
    return this.page.getByTestId('alignement-cellules-' + this.moduleId);
  }
  get barreAlignement(): Locator {
    return this.page.getByTestId('barre-alignement-cellules');
  }

  /** A click that makes the browser download a file; its name and bytes come back. */
  private async telecharger(bouton: Locator): Promise<{ nom: string; octets: Buffer }> {
    const [telechargement] = await Promise.all([this.page.waitForEvent('download'), bouton.click()]);
    const flux = await telechargement.createReadStream();
    const morceaux: Buffer[] = [];
    for await (const m of flux) morceaux.push(m as Buffer);
    return { nom: telechargement.suggestedFilename(), octets: Buffer.concat(morceaux) };
  }

  /** "CSV" as a user clicks it; the browser downloads the file, whose text comes back. */
  async telechargerCsv(): Promise<{ nom: string; texte: string }> {
    const { nom, octets } = await this.telecharger(this.exporterCsv);
    return { nom, texte: octets.toString('utf8') };
  }

  get boutonPdfFiche(): Locator {
    return this.page.getByTestId('pdf-' + this.moduleId);
  }
  get boutonImprimerFiche(): Locator {
    return this.page.getByTestId('imprimer-' + this.moduleId);
  }
  get boutonFicheVierge(): Locator {
    return this.page.getByTestId('fiche-vierge-' + this.moduleId);
  }

  /** "Exporter PDF" of the record detail; outside the host the file is downloaded. */
  async telechargerPdfFiche(): Promise<{ nom: string; octets: Buffer }> {
    return this.telecharger(this.boutonPdfFiche);
  }

  async telechargerFicheVierge(): Promise<{ nom: string; octets: Buffer }> {
    return this.telecharger(this.boutonFicheVierge);
  }

  /** "Importer CSV" through the file chooser it opens. */
  async choisirCsv(nom: string, texte: string): Promise<void> {
    const [choix] = await Promise.all([this.page.waitForEvent('filechooser'), this.importerCsv.click()]);
    await choix.setFiles({ name: nom, mimeType: 'text/csv', buffer: Buffer.from(texte, 'utf8') });
  }

  champ(cle: string): Locator {
    return this.page.getByTestId('champ-' + cle);
  }
  /** The save error (or hint) block of a field. */
  blocChamp(cle: string): Locator {
    return this.formulaire.locator('.talven-champ', { has: this.champ(cle) });
  }
  erreurChamp(cle: string): Locator {
    return this.blocChamp(cle).locator('.talven-champ-erreur');
  }
  erreurDate(cle: string): Locator {
    return this.page.getByTestId('erreur-date-' + cle);
  }

  async ouvrir(): Promise<void> {
    await ouvrirModule(this.page, this.moduleId);
    await expect(this.ecran).toBeVisible();
  }

  async nouveau(): Promise<void> {
    await this.boutonAjouter.click();
    await expect(this.formulaire).toBeVisible();
  }

  async saisir(valeurs: Record<string, string>): Promise<void> {
    for (const [cle, v] of Object.entries(valeurs)) {
      const champ = this.champ(cle);
      if ((await champ.evaluate((el) => el.tagName)) === 'SELECT') await champ.selectOption(v);
      else await champ.fill(v);
    }
  }

  /** Types a date keystroke by keystroke, as a user would. */
  async taperDate(cle: string, texte: string): Promise<void> {
    await this.champ(cle).fill('');
    await this.champ(cle).pressSequentially(texte);
  }

  async enregistrer(): Promise<void> {
    await this.page.getByTestId('bouton-enregistrer').click();
  }

  async rechercher(texte: string): Promise<void> {
    await this.page.getByTestId('recherche-' + this.moduleId).fill(texte);
  }

  ligne(texte: string): Locator {
    return this.lignes.filter({ hasText: texte });
  }
}

/** Fresh owner on an empty store, then the module screen. */
export async function demarrerSurModule(page: Page, moduleId: string): Promise<PageModule> {
  await page.goto('/');
  await installerProprietaire(page);
  const m = new PageModule(page, moduleId);
  await m.ouvrir();
  return m;
}

/** A complete repair ticket as typed in the form. */
export const REPARATION: Record<string, string> = {
  nom_client: 'Didier Loubaki',
  modele_appareil: 'Samsung Galaxy A55',
  quantite: '4',
  prix_unitaire: '12500',
  montant_verse: '60000',
};
