#!/usr/bin/env python3
"""Host benchmarks (not tests): start-up to first frame, idle memory, executable
and embedded asset sizes. Run after `make build`:  python3 bench/host/mesurer.py

- first frame: process start (from /proc) to the page's first contentful paint
  (Paint Timing, read through WebKitWebDriver), median of several cold starts
  under a private Xvfb, each with a fresh data folder. Goal <= 1.0 s.
- idle memory: PSS of the host and its WebKit processes 5 s after start-up,
  without automation. Goal <= 300 MB.
"""
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

RACINE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXECUTABLE = os.environ.get("TALVEN_EXECUTABLE", os.path.join(RACINE, "build", "talven-atelier"))
DEMARRAGES = int(os.environ.get("TALVEN_BENCH_DEMARRAGES", "5"))


def demarrer_xvfb():
    lecture, ecriture = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=(ecriture,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ecriture)
    numero = b""
    while not numero.endswith(b"\n"):
        morceau = os.read(lecture, 16)
        if not morceau:
            raise RuntimeError("Xvfb ne démarre pas")
        numero += morceau
    os.close(lecture)
    return xvfb, ":" + numero.decode().strip()


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def requete(base, methode, chemin, corps=None):
    donnees = None if corps is None else json.dumps(corps).encode()
    req = urllib.request.Request(base + chemin, data=donnees, method=methode,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=60) as reponse:
        return json.loads(reponse.read() or b"{}").get("value")


def enfants(pid):
    resultat = []
    for entree in os.listdir("/proc"):
        if not entree.isdigit():
            continue
        try:
            with open(f"/proc/{entree}/stat") as f:
                champs = f.read().rsplit(")", 1)[1].split()
            if int(champs[1]) == pid:
                resultat.append(int(entree))
        except OSError:
            pass
    return resultat


def descendants(pid):
    tous, a_voir = [], [pid]
    while a_voir:
        p = a_voir.pop()
        tous.append(p)
        a_voir.extend(enfants(p))
    return tous


def debut_processus_epoch(pid):
    """Epoch seconds at which `pid` started, from its start time in clock ticks since boot."""
    with open(f"/proc/{pid}/stat") as f:
        depart_ticks = int(f.read().rsplit(")", 1)[1].split()[19])
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    maintenant = time.time()
    return maintenant - (uptime - depart_ticks / os.sysconf("SC_CLK_TCK"))


def pss_ko(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for ligne in f:
                    if ligne.startswith("Pss:"):
                        total += int(ligne.split()[1])
        except OSError:
            pass
    return total


def environnement(affichage, donnees):
    env = dict(os.environ, DISPLAY=affichage, LOCALAPPDATA=donnees, USERPROFILE=donnees, NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def premiere_image(affichage):
    donnees = tempfile.mkdtemp(prefix="talven-bench-")
    port = port_libre()
    pilote = subprocess.Popen(["/usr/bin/WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"],
                              env=environnement(affichage, donnees),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = f"http://127.0.0.1:{port}"
    try:
        for _ in range(100):
            try:
                requete(base, "GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        session = requete(base, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": EXECUTABLE, "args": ["--automation"]}}}})["sessionId"]
        hote = next(p for p in enfants(pilote.pid) if os.path.basename(os.readlink(f"/proc/{p}/exe")) == "talven-atelier")
        depart = debut_processus_epoch(hote)
        script = """const fini = arguments[0];
          const lire = () => {
            const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')
              || performance.getEntriesByType('paint')[0];
            if (p) fini([performance.timeOrigin, p.startTime]); else requestAnimationFrame(() => setTimeout(lire, 20));
          };
          lire();"""
        peinture_ms = requete(base, "POST", f"/session/{session}/execute/async", {"script": script, "args": []})
        requete(base, "DELETE", f"/session/{session}")
        navigation = peinture_ms[0] / 1000.0 - depart
        return navigation + peinture_ms[1] / 1000.0, navigation
    finally:
        pilote.terminate()
        pilote.wait()
        shutil.rmtree(donnees, ignore_errors=True)


def memoire_au_repos(affichage):
    donnees = tempfile.mkdtemp(prefix="talven-bench-")
    hote = subprocess.Popen([EXECUTABLE], env=environnement(affichage, donnees),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        pids = descendants(hote.pid)
        return pss_ko(pids) / 1024.0, len(pids)
    finally:
        hote.terminate()
        hote.wait()
        shutil.rmtree(donnees, ignore_errors=True)


def tailles_assets():
    brut = compresse = nombre = 0
    dist = os.path.join(RACINE, "dist")
    for dossier, _, fichiers in os.walk(dist):
        for nom in fichiers:
            chemin = os.path.join(dossier, nom)
            relatif = os.path.relpath(chemin, dist)
            br = os.path.join(RACINE, "build", "assets", "br", relatif + ".br")
            brut += os.path.getsize(chemin)
            compresse += os.path.getsize(br)
            nombre += 1
    return nombre, brut, compresse


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"Exécutable introuvable : {EXECUTABLE} (lancez « make build »)")
    xvfb, affichage = demarrer_xvfb()
    try:
        mesures = [premiere_image(affichage) for _ in range(DEMARRAGES)]
        durees = [m[0] for m in mesures]
        memoire, processus = memoire_au_repos(affichage)
    finally:
        xvfb.terminate()
        xvfb.wait()
    nombre, brut, compresse = tailles_assets()
    taille = os.path.getsize(EXECUTABLE)
    with tempfile.NamedTemporaryFile() as copie:
        shutil.copyfile(EXECUTABLE, copie.name)
        subprocess.run(["strip", copie.name], check=True)
        taille_nue = os.path.getsize(copie.name)

    print(f"Démarrage → première image : médiane {statistics.median(durees):.3f} s "
          f"(min {min(durees):.3f}, max {max(durees):.3f}, {len(durees)} démarrages à froid ; objectif ≤ 1,0 s), "
          f"dont {statistics.median(m[1] for m in mesures):.3f} s avant le début de la navigation")
    print(f"Charge de la machine pendant la mesure : {os.getloadavg()[0]:.1f} ({os.cpu_count()} cœurs)")
    print(f"Mémoire au repos (PSS, {processus} processus) : {memoire:.1f} Mo (objectif ≤ 300 Mo)")
    print(f"Exécutable : {taille / 1024:.0f} Kio ({taille_nue / 1024:.0f} Kio sans symboles)")
    print(f"Fichiers embarqués : {nombre} fichiers, {brut / 1024:.0f} Kio bruts → {compresse / 1024:.0f} Kio Brotli "
          f"(rapport {compresse / brut:.2f})")


if __name__ == "__main__":
    main()
