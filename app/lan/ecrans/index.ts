// LAN sharing: screens and hooks, mounted by the shell. Logic lives on the folder's own face.
export { usePartageWifi, type PartageEnCours } from './usePartageWifi';
export { CartePartage } from './CartePartage';
export { TuileQr } from './TuileQr';
export { DialogueConflits, useConflits } from './DialogueConflits';
export { EcranRejoindreEquipe } from './EcranRejoindreEquipe';
export { BanniereCollaborateur } from './BanniereCollaborateur';
export { useEtatClient, useSynchronisationPeriodique } from './useClientCollaborateur';
