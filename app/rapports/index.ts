// Reports: the shop's activity, money and alerts over a period. Plain logic;
// the screen is in ecrans/.
export * from './periode';
export * from './calcul';
export * from './alertes';
export * from './tableaux';
