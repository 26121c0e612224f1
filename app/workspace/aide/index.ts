export { EcranAide } from './EcranAide';
export { EcranAPropos } from './EcranAPropos';
