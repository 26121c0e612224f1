import { useCallback, useEffect, useMemo, useState } from 'react';

import { exporterTitrePdf, type TitreOfficiel } from '../../documents';
import { NOM_PRODUIT, TABLE_FORMATION, type DescripteurModule } from '../../records';
import { CarteMessage, useActionOccupee, useChangements } from '../../ui';
import {
  SEUIL_REUSSITE,
  chargerFormation,
  evaluerModule,
  genererQuestions,
  modulesReussis,
  titreCertificat,
  titreDiplome,
  type DonneesFormation,
} from '..';
import { ApercuTitre } from './ApercuTitre';
import { CarteModuleFormation } from './CarteModuleFormation';
import { QuizFormation } from './QuizFormation';
import './formation.css';

interface Quiz {
  moduleId: string;
  reponses: (number | undefined)[];
}

const VIDE: DonneesFormation = { resultats: {}, fichesFormation: {} };

/** Training: practice per module, graded quizzes, certificates and the diploma. */
export function EcranFormation(p: {
  modules: readonly DescripteurModule[];
  apprenant: string;
  onDemarrerPratique: (moduleId: string) => void;
}) {
  const { modules, apprenant } = p;
  const [donnees, setDonnees] = useState<DonneesFormation>(VIDE);
  const [message, setMessage] = useState('');
  const [quiz, setQuiz] = useState<Quiz | null>(null);
  const [titre, setTitre] = useState<TitreOfficiel | null>(null);
  const notation = useActionOccupee();
  const telechargement = useActionOccupee();

  const charger = useCallback(async () => {
    const r = await chargerFormation(apprenant);
    if (r.ok) setDonnees(r.donnees);
    else setMessage(r.message);
  }, [apprenant]);

  useEffect(() => {
    void charger();
  }, [charger]);

  // Results written elsewhere (another tab) and practice records follow the store.
  const tables = useMemo(() => [TABLE_FORMATION, ...modules.map((m) => m.table)], [modules]);
  useChangements(tables, () => void charger());

  const moduleQuiz = quiz ? modules.find((m) => m.id === quiz.moduleId) : undefined;
  const questions = useMemo(() => (moduleQuiz ? genererQuestions(moduleQuiz) : []), [moduleQuiz]);
  const reussis = modulesReussis(modules, donnees.resultats);

  const corriger = () =>
    notation.executer(async () => {
      if (!quiz || !moduleQuiz) return;
      const r = await evaluerModule(moduleQuiz, quiz.reponses, apprenant);
      setMessage(r.message);
      if (!r.ok) return;
      setDonnees((d) => ({ ...d, resultats: { ...d.resultats, [moduleQuiz.id]: r.resultat } }));
      setQuiz(null);
    });

  const telecharger = () =>
    telechargement.executer(async () => {
      if (!titre) return;
      const r = await exporterTitrePdf(titre);
      setMessage(r.message || 'Titre PDF généré.');
    });

  return (
    <section className="talven-ecran" data-testid="ecran-formation">
      <div className="talven-ecran-tete">
        <div>
          <h1>{'Formation officielle — ' + NOM_PRODUIT}</h1>
          <p className="talven-muet" data-testid="progression-formation">
            {'Apprenant : '}
            <strong>{apprenant}</strong>
            {' · Progression : '}
            <strong>{`${reussis} module(s) réussi(s) sur ${modules.length}`}</strong>
            {` (seuil de réussite : ${SEUIL_REUSSITE}/20).`}
          </p>
        </div>
      </div>
      <CarteMessage message={message} onFermer={() => setMessage('')} testId="message-formation" />
      {quiz && moduleQuiz && (
        <QuizFormation
          module={moduleQuiz}
          questions={questions}
          reponses={quiz.reponses}
          occupe={notation.occupe}
          onRepondre={(i, o) =>
            setQuiz((q) => {
              if (!q) return q;
              const reponses = [...q.reponses];
              reponses[i] = o;
              return { ...q, reponses };
            })
          }
          onAnnuler={() => setQuiz(null)}
          onCorriger={() => void corriger()}
        />
      )}
      <div className="talven-grille-formation">
        {modules.map((m) => (
          <CarteModuleFormation
            key={m.id}
            module={m}
            resultat={donnees.resultats[m.id]}
            fichesFormation={donnees.fichesFormation[m.id] ?? 0}
            onPratiquer={() => p.onDemarrerPratique(m.id)}
            onEvaluer={() => {
              setQuiz({ moduleId: m.id, reponses: [] });
              setMessage('');
            }}
            onCertificat={() => setTitre(titreCertificat(m, apprenant, donnees.resultats[m.id]))}
          />
        ))}
      </div>
      {modules.length > 0 && reussis === modules.length && (
        <article className="talven-carte talven-carte-diplome" data-testid="carte-diplome">
          <h2>Diplôme officiel TALVEN de fin de formation acquis</h2>
          <p>{`Tous les ${modules.length} modules ont atteint le seuil de ${SEUIL_REUSSITE}/20.`}</p>
          <button type="button" className="talven-btn talven-btn-primaire" onClick={() => setTitre(titreDiplome(apprenant))}>
            Ouvrir le diplôme officiel TALVEN
          </button>
        </article>
      )}
      {titre && (
        <ApercuTitre titre={titre} occupe={telechargement.occupe} onTelecharger={() => void telecharger()} onFermer={() => setTitre(null)} />
      )}
    </section>
  );
}
