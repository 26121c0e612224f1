// Labels whose automatic shortening reads badly; matched against the whole
// label, case-insensitive, accents optional.
export const REMPLACEMENTS_LIBELLES: ReadonlyArray<readonly [string, string]> = [
  ['Informations complémentaires', 'Observations'],
  ['Numéro de téléphone', 'Téléphone'],
  ['Numéro de téléphone WhatsApp', 'WhatsApp'],
  ['Date de retrait prévue', 'Date retrait'],
  ['Date de livraison prévue', 'Date livraison'],
  ['Adresse électronique', 'E-mail'],
  ['Adresse e-mail', 'E-mail'],
  ['Nom et prénom', 'Nom complet'],
  ['Nom et prénoms', 'Nom complet'],
  ['Numéro de série', 'N° série'],
  ['Mode de paiement', 'Paiement'],
  ['Moyen de paiement', 'Paiement'],
];
