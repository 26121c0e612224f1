#!/usr/bin/env bash
# Static page throughput: the LAN server against nginx (one worker) serving the same bytes,
# loopback only, same wrk run settings. Goal: >= 0.8x nginx's req/s, p99 <= 20 ms.
set -euo pipefail
source "$(dirname "$0")/commun.sh"
duree="${DUREE:-10s}"
if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wrk nginx-light >/dev/null
fi
construire lan_bench_statique

travail="$(mktemp -d)"
trap 'kill $pid_lan $pid_nginx 2>/dev/null || true; rm -rf "$travail"' EXIT
chmod 755 "$travail"
mkdir -p "$travail/www"
# A small page: about 2 KB of HTML.
{ echo '<!doctype html><html><head><meta charset="utf-8"><title>Atelier</title></head><body>'
  for i in $(seq 1 40); do echo "<p>Ligne $i de la page de test du serveur local.</p>"; done
  echo '</body></html>'; } > "$travail/www/page.html"

port_libre() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
port_lan=$(port_libre)
port_nginx=$(port_libre)

"$build/lan_bench_statique" "$port_lan" "$travail/www/page.html" > "$travail/lan.json" &
pid_lan=$!
cat > "$travail/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $travail/nginx.pid;
error_log $travail/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  default_type text/html;
  client_body_temp_path $travail/tmp;
  server {
    listen 127.0.0.1:$port_nginx;
    root $travail/www;
    location / { add_header Cache-Control no-store; }
  }
}
CONF
mkdir -p "$travail/tmp"
nginx -c "$travail/nginx.conf" -p "$travail" &
pid_nginx=$!
sleep 1
port_lan=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' "$travail/lan.json")

mesurer() {
  wrk -t1 -c16 -d"$duree" --latency -H 'Connection: close' "http://127.0.0.1:$1/page.html"
}
# Same bytes on both sides.
cmp <(curl -s "http://127.0.0.1:$port_lan/page.html") <(curl -s "http://127.0.0.1:$port_nginx/page.html")

lan=$(mesurer "$port_lan")
nginx_sortie=$(mesurer "$port_nginx")
rps() { echo "$1" | awk '/Requests\/sec/ {print $2}'; }
p99() { echo "$1" | awk '$1=="99%" {print $2}'; }
rps_lan=$(rps "$lan"); rps_nginx=$(rps "$nginx_sortie")
ratio=$(python3 -c "print(f'{$rps_lan/$rps_nginx:.2f}')")
{
  echo "serveur LAN : $rps_lan req/s, p99 $(p99 "$lan")"
  echo "nginx       : $rps_nginx req/s, p99 $(p99 "$nginx_sortie")"
  echo "rapport LAN/nginx : $ratio (objectif >= 0.8, p99 <= 20 ms)"
} | tee "$racine/bench/out/lan_wrk.txt"
