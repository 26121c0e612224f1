// Training screen, mounted by the shell from its registry.
export { EcranFormation } from './EcranFormation';
