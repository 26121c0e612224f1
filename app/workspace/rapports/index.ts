export { EcranRapports, EcranRapportsConnecte, type ProprietesEcranRapports } from './EcranRapports';
export { useTablesRapport } from './useTablesRapport';
