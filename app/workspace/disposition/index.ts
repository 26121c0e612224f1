// Field labels and form layout engine: public face.
export type { ChampDisposable, DescriptionLibelle, PlacementChamp, ProfilLargeur, ColonneTelephone } from './types';
export { decrireLibelle, estimerLargeurEm, sansAccents } from './libelles';
export { placerChamps, pourcentagesLigne, profilChamp } from './placement';
export { apparierTelephone } from './telephone';
