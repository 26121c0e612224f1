// Shared interface pieces: icon, message card, modal dialog, badge.
export { Icone } from './Icone';
export { CarteMessage } from './CarteMessage';
export { Dialogue } from './Dialogue';
export { Badge, type CouleurBadge } from './Badge';
