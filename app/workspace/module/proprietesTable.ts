// What the desktop and phone lists both receive from the list view.
import type { DescripteurModule, FicheModule } from '../../records';
import type { SensTri } from '../../records';

export interface ProprietesTableCommunes {
  module: DescripteurModule;
  fiches: readonly FicheModule[];
  devise: string;
  tri: { colonne: string | null; sens: SensTri };
  selection: ReadonlySet<string>;
  toutCoche: boolean;
  onTrier: (cle: string) => void;
  onCocher: (id: string) => void;
  onToutCocher: () => void;
  onOuvrir: (fiche: FicheModule) => void;
}
