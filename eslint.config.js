// The import fence: layers point down (records → host → ui → features →
// workspace shell → main.tsx), features meet through their logic faces,
// and the two heavy libraries stay behind one door each.
import tseslint from 'typescript-eslint';

const FEATURES = 'access|lan|documents|training|sauvegarde|rapports';

const dexie = { regex: '^dexie(/|$)', message: 'Dexie reste dans app/records/stockage/.' };
const pdfmake = { regex: '^pdfmake(/|$)', message: 'pdfmake reste dans le module PDF de app/documents/pdf/.' };
const react = { regex: '^react(-dom)?(/|$)', message: "Ni React ni écran sous l'interface : cette couche est de la logique pure." };
// Relative paths only: a folder's own files (./lan beside host/index.ts) are its business.
const dossiers = (noms, message) => ({ regex: `^(\\.\\./)+(${noms})(/|$)`, message });
// A feature is reached through its face (index.ts, or ecrans/ for screens), never inside.
const interieurFonction = {
  regex: `^(\\.\\./)+(${FEATURES})/(?!ecrans$).+`,
  message: "Passez par la façade du dossier (son index.ts) plutôt que par ses fichiers.",
};
const ecransAutreFonction = {
  regex: `^(\\.\\./)+(${FEATURES})/ecrans(/|$)`,
  message: "Les écrans d'une fonction ne sont montés que par le shell (app/workspace/shell).",
};
const coquille = { regex: '(^|/)(shell|App)(/|$)', message: 'Une fonction ne remonte pas dans le shell : le shell la monte depuis son registre.' };
const interieurEspace = {
  regex: '^(\\.\\./)+(module|journal|rapports|parametres|aide|theme|disposition)/.+',
  message: "Passez par la façade du dossier (son index.ts) plutôt que par ses fichiers.",
};

/** One rule object per layer: a later object would replace, not extend, the pattern list. */
const couche = (files, patterns, ignores = []) => ({
  files,
  ignores,
  rules: { 'no-restricted-imports': ['error', { patterns }] },
});

export default [
  { ignores: ['dist/**', 'node_modules/**', 'build/**', '**/*.test.ts', '**/*.test.tsx', '**/test-outils.ts', '**/*.fixture.ts'] },
  {
    files: ['app/**/*.{ts,tsx}'],
    languageOptions: { parser: tseslint.parser, parserOptions: { ecmaFeatures: { jsx: true } } },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  couche(['app/records/**'], [react, dossiers('host|ui|workspace|' + FEATURES, 'Le moteur de fiches est la couche du bas.'), dexie, pdfmake], [
    'app/records/stockage/**',
  ]),
  couche(['app/records/stockage/**'], [react, dossiers('host|ui|workspace|' + FEATURES, 'Le moteur de fiches est la couche du bas.'), pdfmake]),
  couche(['app/host/**'], [react, dossiers('ui|workspace|' + FEATURES, "L'hôte ne connaît que le moteur de fiches."), dexie, pdfmake]),
  couche(['app/ui/**'], [dossiers('workspace|' + FEATURES, "Le kit d'interface ne connaît aucune fonction."), dexie, pdfmake]),
  couche([`app/{${FEATURES.replaceAll('|', ',')}}/**`], [dossiers('workspace', 'Une fonction ne remonte pas dans le shell.'), interieurFonction, ecransAutreFonction, dexie, pdfmake], [
    'app/documents/pdf/**',
  ]),
  couche(['app/documents/pdf/**'], [dossiers('workspace', 'Une fonction ne remonte pas dans le shell.'), interieurFonction, ecransAutreFonction, dexie]),
  couche(['app/workspace/*/**'], [coquille, interieurFonction, ecransAutreFonction, dexie, pdfmake], ['app/workspace/shell/**']),
  couche(['app/workspace/shell/**', 'app/workspace/App.tsx'], [interieurFonction, interieurEspace, dexie, pdfmake]),
];
