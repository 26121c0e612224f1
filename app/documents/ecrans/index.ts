// Documents: the screens face, mounted by the workspace.
export { VisionneuseA4, type ProprietesVisionneuseA4 } from './VisionneuseA4';
