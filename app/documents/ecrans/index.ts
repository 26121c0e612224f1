// Documents: the screens face, mounted by the workspace.
export { VisionneuseA4 } from './VisionneuseA4';
