import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MODULES, enregistrerFiche, fermerBase, listerLignesFormation, moduleParId, nouvelUuid, ouvrirBase, type DescripteurModule } from '../records';
import { chargerFormation, evaluerModule } from './depot';
import { MESSAGE_QUIZ_INCOMPLET, noterEvaluation, referenceCertificat, referenceDiplome, resultatsApprenant, type ResultatModule } from './notation';
import { genererQuestions } from './questions';
import { modulesReussis, titreCertificat, titreDiplome } from './titres';

const REPARATIONS = moduleParId('module1');
const JOUR = (j: number, ms = 0) => new Date(2026, 11, j, 9, 30, 0, ms);

/** Answers with `justes` correct ones first, then wrong ones. */
function reponses(module: DescripteurModule, justes: number): number[] {
  return genererQuestions(module).map((q, i) => (i < justes ? q.bonneIndex : (q.bonneIndex + 1) % 3));
}

describe('questions generated from the descriptor', () => {
  it.each(MODULES.map((m) => [m.id, m] as const))('%s: five questions in order, the right option where it belongs', (_id, m) => {
    const qs = genererQuestions(m);
    expect(qs.map((q) => [q.id, q.bonneIndex, q.options.length])).toEqual([
      ['q1', 0, 3],
      ['q2', 1, 3],
      ['q3', 1, 3],
      ['q4', 0, 3],
      ['q5', 1, 3],
    ]);
    expect(qs[0].enonce).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
    expect(qs[0].options[0]).toBe(m.objetCentral);
    expect(qs[1].options[1]).toBe(m.champs.find((c) => c.obligatoire)?.libelle);
    expect(qs[2].options[1]).toBe(m.documents[0].nom);
  });

  it('falls back to the first field, "Référence" and a named A4 document', () => {
    const nu = { ...REPARATIONS, champs: REPARATIONS.champs.map((c) => ({ ...c, obligatoire: false })), documents: [] };
    expect(genererQuestions(nu)[1].options[1]).toBe(REPARATIONS.champs[0].libelle);
    expect(genererQuestions(nu)[2].options[1]).toBe(`Document ${REPARATIONS.nom} A4`);
    expect(genererQuestions({ ...nu, champs: [] })[1].options[1]).toBe('Référence');
  });
});

describe('grading out of 20', () => {
  // One learner's attempts in a row, each folded into the previous result.
  const suite: { justes: number; jour: number; message: string; note: number; etat: string; dates?: string }[] = [
    {
      justes: 3,
      jour: 10,
      message: 'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
      note: 12,
      etat: 'en_cours',
    },
    {
      justes: 5,
      jour: 11,
      message: `Évaluation réussie pour « ${REPARATIONS.nom} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`,
      note: 20,
      etat: 'reussi',
      dates: '11/12/2026',
    },
    {
      justes: 1,
      jour: 12,
      message: 'Note obtenue : 4/20 (1/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
      note: 20,
      etat: 'reussi',
      dates: '11/12/2026',
    },
    {
      justes: 4,
      jour: 13,
      message: `Évaluation réussie pour « ${REPARATIONS.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`,
      note: 20,
      etat: 'reussi',
      dates: '11/12/2026',
    },
  ];

  it('best mark kept, first-pass dates and the first reference fixed', () => {
    let stocke: ResultatModule | undefined;
    for (const [n, essai] of suite.entries()) {
      const r = noterEvaluation(REPARATIONS, reponses(REPARATIONS, essai.justes), 'Awa N', stocke, JOUR(essai.jour, 4285 + n));
      if (!r.ok) throw new Error(r.message);
      expect([r.message, r.ligne.note, r.ligne.etat, r.ligne.date_reussite, r.ligne.date_delivrance], `essai ${n + 1}`).toEqual([
        essai.message,
        essai.note,
        essai.etat,
        essai.dates,
        essai.dates,
      ]);
      expect(r.ligne.reference).toBe(`CERT-ATL-MODULE1-${String(JOUR(10, 4285).getTime()).slice(-4)}`);
      expect(r.ligne.id).toBe('Awa N::module1');
      stocke = r.resultat;
    }
  });

  it.each([
    ['nothing answered', []],
    ['four of five', [0, 1, 1, 0]],
    ['a hole in the middle', [0, 1, undefined, 0, 1]],
  ])('incomplete quiz refused (%s)', (_nom, r) => {
    expect(noterEvaluation(REPARATIONS, r, 'Awa N', undefined, JOUR(10))).toEqual({ ok: false, message: MESSAGE_QUIZ_INCOMPLET });
  });

  it('references: the last four digits of the time in milliseconds', () => {
    expect([referenceCertificat('module3', 1_765_000_004_285), referenceDiplome(1_765_000_000_042)]).toEqual([
      'CERT-ATL-MODULE3-4285',
      'DIPL-ATL-0042',
    ]);
  });

  it('stored rows are read defensively and only for this learner', () => {
    const lignes = [
      { apprenant_id: 'Awa N', module_id: 'module1', note: 16, date_reussite: '01/12/2026', reference: 'R1' },
      { apprenant_id: 'Awa N', module_id: 'module2', note: '18', date_reussite: 3 },
      { apprenant_id: 'Awa N', module_id: 7, note: 20 },
      { apprenant_id: 'Kevin', module_id: 'module3', note: 20 },
    ];
    expect(resultatsApprenant(lignes, 'Awa N')).toEqual({
      module1: { note: 16, dateReussite: '01/12/2026', dateDelivrance: undefined, reference: 'R1' },
      module2: { note: undefined, dateReussite: undefined, dateDelivrance: undefined, reference: undefined },
    });
  });
});

describe('titles', () => {
  it('a certificate only once passed, with the stored mark, dates and reference', () => {
    const passe = { note: 16, dateReussite: '11/12/2026', dateDelivrance: '11/12/2026', reference: 'CERT-ATL-MODULE1-0001' };
    expect(titreCertificat(REPARATIONS, 'Awa N', { note: 12, reference: 'x' })).toBeNull();
    expect(titreCertificat(REPARATIONS, 'Awa N', passe)).toEqual({
      typeTitre: 'certificat',
      apprenant: 'Awa N',
      moduleNom: REPARATIONS.nom,
      note: 16,
      dateReussite: '11/12/2026',
      dateDelivrance: '11/12/2026',
      reference: 'CERT-ATL-MODULE1-0001',
    });
  });

  it('the diploma gets today and a new reference at each opening', () => {
    const [a, b] = [titreDiplome('Awa N', JOUR(14, 1)), titreDiplome('Awa N', new Date(JOUR(15, 2).getTime() + 1000))];
    expect([a.dateReussite, a.dateDelivrance, b.dateDelivrance]).toEqual(['14/12/2026', '14/12/2026', '15/12/2026']);
    expect(a.reference).toMatch(/^DIPL-ATL-\d{4}$/);
    expect(a.reference).not.toBe(b.reference);
  });

  it('counts passed modules', () => {
    expect(modulesReussis(MODULES, { module1: { note: 14 }, module2: { note: 12 }, module5: { note: 20 } })).toBe(2);
  });
});

describe('stored results', () => {
  beforeEach(() => ouvrirBase(`test-${nouvelUuid()}`));
  afterEach(() => fermerBase());

  it('the reference of a failed first attempt is the one on the later certificate', async () => {
    const echec = await evaluerModule(REPARATIONS, reponses(REPARATIONS, 2), 'Awa N', JOUR(10, 1111));
    const reussite = await evaluerModule(REPARATIONS, reponses(REPARATIONS, 5), 'Awa N', JOUR(11, 2222));
    if (!echec.ok || !reussite.ok) throw new Error('évaluation refusée');
    expect(reussite.ligne.reference).toBe(echec.ligne.reference);
    const lu = await chargerFormation('Awa N');
    if (!lu.ok) throw new Error(lu.message);
    expect(titreCertificat(REPARATIONS, 'Awa N', lu.donnees.resultats.module1)?.reference).toBe(echec.ligne.reference);
    expect(await listerLignesFormation()).toHaveLength(1);
  });

  it('an incomplete quiz writes nothing', async () => {
    expect(await evaluerModule(REPARATIONS, [0, 1], 'Awa N', JOUR(10))).toEqual({ ok: false, message: MESSAGE_QUIZ_INCOMPLET });
    expect(await listerLignesFormation()).toEqual([]);
  });

  it('two accounts with the same full name share results; another name starts afresh', async () => {
    await evaluerModule(REPARATIONS, reponses(REPARATIONS, 5), 'Awa N', JOUR(10));
    const memeNom = await chargerFormation('Awa N');
    const autre = await chargerFormation('Kevin');
    if (!memeNom.ok || !autre.ok) throw new Error('lecture refusée');
    expect(memeNom.donnees.resultats.module1?.note).toBe(20);
    expect(autre.donnees.resultats).toEqual({});
  });

  it('practice records are counted per module, real records are not', async () => {
    await enregistrerFiche(REPARATIONS.table, { nom_client: 'Essai' }, 'awa', true);
    await enregistrerFiche(REPARATIONS.table, { nom_client: 'Essai 2' }, 'awa', true);
    await enregistrerFiche(REPARATIONS.table, { nom_client: 'Vrai' }, 'awa', false);
    const lu = await chargerFormation('Awa N');
    if (!lu.ok) throw new Error(lu.message);
    expect(lu.donnees.fichesFormation).toEqual({ module1: 2, module2: 0, module3: 0, module4: 0, module5: 0 });
  });
});
