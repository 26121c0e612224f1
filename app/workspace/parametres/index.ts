export { EcranParametres } from './EcranParametres';
