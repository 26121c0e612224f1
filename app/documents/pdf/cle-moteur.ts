// Where the worker module leaves its engine for a page that imports it: a worker's
// bundle keeps no exports, so a registered global carries it instead. Symbol.for
// gives the page and the worker's own copy of this module one key.
export const CLE_MOTEUR_PDF = Symbol.for('talven.moteur-pdf');
