import type { DescripteurModule } from '../../records';

/** Labels named in step 2 of a module's how-to: the required fields, else the first four. */
export function champsAGuider(module: DescripteurModule): string {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  return (obligatoires.length ? obligatoires : module.champs.slice(0, 4)).map((c) => c.libelle).join(', ');
}

export function nomDocument(module: DescripteurModule): string {
  return module.documents[0]?.nom || 'Document A4';
}
