import type { FormEvent } from 'react';

import type { DescripteurModule } from '../../records';
import { NOMBRE_QUESTIONS, type QuestionQuiz, type Reponses } from '..';

/** The five questions of one module; answers live in the screen, so a refused grading keeps them. */
export function QuizFormation(p: {
  module: DescripteurModule;
  questions: readonly QuestionQuiz[];
  reponses: Reponses;
  occupe: boolean;
  onRepondre: (index: number, option: number) => void;
  onAnnuler: () => void;
  onCorriger: () => void;
}) {
  const soumettre = (e: FormEvent) => {
    e.preventDefault();
    p.onCorriger();
  };
  return (
    <form className="talven-carte talven-quiz-formation" data-testid="quiz-formation" onSubmit={soumettre}>
      <h2>{'Évaluation vérifiée — ' + p.module.nom + ' (notée sur 20)'}</h2>
      {p.questions.map((q, i) => (
        <fieldset key={q.id} className="talven-quiz-question">
          <legend>{`Question ${i + 1}/${NOMBRE_QUESTIONS} — ${q.enonce}`}</legend>
          {q.options.map((option, o) => (
            <label key={o} className="talven-case">
              <input
                type="radio"
                name={`quiz-${p.module.id}-${q.id}`}
                value={o}
                checked={p.reponses[i] === o}
                onChange={() => p.onRepondre(i, o)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="talven-actions-quiz">
        <button type="button" className="talven-btn" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="submit" className="talven-btn talven-btn-primaire" disabled={p.occupe} data-testid="soumettre-quiz-formation">
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
