export { EcranJournal } from './EcranJournal';
