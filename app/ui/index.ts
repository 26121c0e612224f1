// Shared interface kit under every feature: knows the records' types, never a feature.
export { Icone } from './Icone';
export { CarteMessage } from './CarteMessage';
export { Dialogue } from './Dialogue';
export { Badge, type CouleurBadge } from './Badge';
export { CorpsFenetre } from './CorpsFenetre';
export { useFenetrage, plageVisible, type Plage } from './fenetrage';
export { useActionOccupee } from './useActionOccupee';
export { BarreProgression, texteProgression, type Progression } from './BarreProgression';
export { stockageLocal, stockageSession, lireCle, ecrireCle, retirerCle, type StockageCle } from './stockage';
export * from './titre';
export * from './ecran';
export * from './clavier';
export * from './retour';
export * from './scan';
export { useEtatConserve, oublierEtatsConserves } from './etatConserve';
export { useChangements } from './useChangements';
export { lireTexteFichier } from './fichier';
