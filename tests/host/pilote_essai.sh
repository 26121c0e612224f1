#!/bin/sh
# The TALVEN_TEST_* switches run a script in the page: only the test executable may
# read them. The pilot script saves a file through the bridge and closes the window;
# with the users' executable ($2 = ignore) nothing is saved and the window stays open
# until the time limit.
executable=$1
attendu=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/local" "$tmp/profil"
cat > "$tmp/pilote.js" <<'FIN'
window.__TALVEN_HOTE__.invoke('enregistrer_fichier_local', { dossierApp: 'Pilote', nomFichier: 'pilote.txt', contenuBase64: 'QQ==', ouvrirApres: false }).then(() => window.close());
FIN
LOCALAPPDATA="$tmp/local" USERPROFILE="$tmp/profil" TALVEN_TEST_PILOTE="$tmp/pilote.js" \
  timeout 25 xvfb-run -a -s "-screen 0 1280x900x24" "$executable" >/dev/null 2>&1
if [ -f "$tmp/profil/Documents/Pilote/pilote.txt" ]; then resultat=ecrit; else resultat=ignore; fi
if [ "$resultat" != "$attendu" ]; then
  echo "TALVEN_TEST_PILOTE : attendu $attendu, obtenu $resultat ($executable)" >&2
  exit 1
fi
