// The five quiz questions of a module, generated from its descriptor so that a
// module added to the catalogue gets its quiz without new text.
import type { DescripteurModule } from '../records';

export interface QuestionQuiz {
  id: string;
  enonce: string;
  options: readonly [string, string, string];
  bonneIndex: number;
}

export const NOMBRE_QUESTIONS = 5;
export const POINTS_PAR_QUESTION = 4;

function libelleChampCle(module: DescripteurModule): string {
  return (module.champs.find((c) => c.obligatoire) ?? module.champs[0])?.libelle ?? 'Référence';
}

function nomDocument(module: DescripteurModule): string {
  return module.documents[0]?.nom ?? `Document ${module.nom} A4`;
}

export function genererQuestions(module: DescripteurModule): QuestionQuiz[] {
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${module.nom} » ?`,
      options: [module.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonneIndex: 0,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${module.nom} » ?`,
      options: ['Clé API distante', libelleChampCle(module), 'Mot de passe serveur'],
      bonneIndex: 1,
    },
    {
      id: 'q3',
      enonce: 'Quel document officiel ce module permet-il d\'éditer ?',
      options: ['Aucun document', nomDocument(module), 'Une page web externe'],
      bonneIndex: 1,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonneIndex: 0,
    },
    {
      id: 'q5',
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonneIndex: 1,
    },
  ];
}
