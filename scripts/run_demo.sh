#!/usr/bin/env bash
# The demo: the clients server serving demo/clients.db, and the Kestrune server in run/ with the demo
# ledger; its window when a display is available, else headless. Ctrl-C stops both.
#   scripts/run_demo.sh BUILD_DIR      (./kestrune run calls it with build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: scripts/run_demo.sh BUILD_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
server="$build/server/kestrune_server"
clients_server="$build/tools/kestrune_clients_server/kestrune_clients_server"
cli="$build/tools/kestrune_cli/kestrune_cli"
for program in "$server" "$clients_server" "$cli"; do
  if [ ! -x "$program" ]; then
    echo "run_demo: $program is missing: build first" >&2
    exit 1
  fi
done

# run/ is the server's working folder. It is made once, whole or not at all, so that the ledger the
# operator has been changing survives every later run.
if [ ! -e run ]; then
  rm -rf run.new
  mkdir run.new
  cp -R Data run.new/Data
  cp demo/Paiements.xml run.new/Data/Paiements.xml
  # The demo answers this machine alone.
  sed -i 's|^PostesAutorises=.*|PostesAutorises=127.0.0.0/8|' run.new/Data/Parametres.ini
  mv run.new run
  echo "run_demo: prepared run/ from Data/ and the demo ledger"
fi

# A key of a section ([general] unless named) of the settings, read as the server reads it: section
# name in any case, blanks around key and value ignored, ';' and "'" lines are comments.
setting() {
  awk -v key="$1" -v section="${2:-general}" '
    { sub(/\r$/, "") }
    /^[ \t]*[;'\'']/ { next }
    /^[ \t]*\[/ { name = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", name); in_section = tolower(name) == section; next }
    in_section && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
      sub(/=.*/, "", v); gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (k == key) { value = v }
    }
    END { print value }' run/Data/Parametres.ini
}

# A port setting, taken modulo 65536 as the server takes it.
port_setting() {
  local value
  value="$(setting "$1")"
  if ! [[ "$value" =~ ^[0-9]{1,9}$ ]] || [ $((10#$value % 65536)) -eq 0 ]; then
    echo "run_demo: run/Data/Parametres.ini: $1 in section [general] must be a port, not '$value'" >&2
    exit 1
  fi
  echo $((10#$value % 65536))
}

# The demo's web service: HTTPS on this machine only, with a certificate made for it once (a run/
# prepared before, or whose web service is off, gets it now; the last [web] section is the one read).
web_port="$(setting Port web)"
if [ -z "$web_port" ] || [ "$web_port" = 0 ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
    -keyout run/Data/web-cle.pem -out run/Data/web-certificat.pem \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
  chmod 600 run/Data/web-cle.pem
  printf '\n[web]\nPort=8443\nAdresse=127.0.0.1\nCertificat=./Data/web-certificat.pem\nCle=./Data/web-cle.pem\n' \
    >> run/Data/Parametres.ini
  echo "run_demo: the web service of run/ listens on https://127.0.0.1:8443 with its own certificate"
  web_port=8443
fi

compta_port="$(port_setting ComptaServerPort)"
clients_port="$(port_setting ClientsServerPort)"

# The demo user signs in to the web service with a password new at each run, printed below.
demo_password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
if (cd run && "$server" --tool utilisateurs) | grep -q '^demo '; then
  demo_user=(mot-de-passe demo)
else
  demo_user=(ajouter demo --role saisie)
fi
printf '%s\n' "$demo_password" | (cd run && "$server" --tool utilisateur "${demo_user[@]}" >/dev/null)

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode=()
  shown="with its window"
else
  mode=(--headless)
  shown="headless (no display)"
fi

# Each program gets its own session, so that Ctrl-C reaches this script alone and it stops them
# one way: SIGTERM, on which each makes its clean exit (the server saves the ledger).
pids=()
stop() {
  trap - INT TERM
  echo "run_demo: stopping"
  kill -TERM "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
}
trap 'stop; exit 0' INT TERM

# True once the program on port $1 (process $2) answers the probe. A probe is one datagram, lost
# when it arrives before the program listens, so it is sent again every half second for up to
# 20 s, while the program runs.
answers() {
  for _ in $(seq 40); do
    kill -0 "$2" 2>/dev/null || return 1
    "$cli" --port "$1" --timeout 0.5 --probe >/dev/null 2>&1 && return 0
  done
  return 1
}

# The server asks for the client base once, at start-up, in one datagram: the clients server must
# be listening before the server starts, or the request is lost.
setsid "$clients_server" --port "$clients_port" --file "$PWD/demo/clients.db" &
pids+=($!)
if ! answers "$clients_port" "${pids[0]}"; then
  echo "run_demo: the clients server does not answer on UDP port $clients_port" >&2
  stop
  exit 1
fi
(cd run && exec setsid "$server" "${mode[@]}") &
pids+=($!)

if answers "$compta_port" "${pids[1]}"; then
  cat <<TEXT
run_demo: the server runs $shown in run/, on UDP port $compta_port; the clients server serves
run_demo: demo/clients.db on UDP port $clients_port. Talk to the server from another terminal:
  ${1%/}/tools/kestrune_cli/kestrune_cli --port $compta_port GRILLECLIENTS
  ${1%/}/tools/kestrune_cli/kestrune_cli --port $compta_port DETTECLIENT 0101
run_demo: the web service answers on https://127.0.0.1:$web_port/api/ for the user demo, password
run_demo: $demo_password (new at each run). A first call, from the root of the repository:
  curl --cacert run/Data/web-certificat.pem -c cookies.txt -d '{"nom":"demo","mot_de_passe":"$demo_password"}' https://127.0.0.1:$web_port/api/session
  curl --cacert run/Data/web-certificat.pem -b cookies.txt https://127.0.0.1:$web_port/api/clients/0101
run_demo: Ctrl-C stops both; the ledger is run/Data/Paiements.xml.
TEXT
else
  echo "run_demo: the server does not answer on UDP port $compta_port"
fi

# Either program ending on its own ends the demo.
status=0
wait -n "${pids[@]}" || status=$?
echo "run_demo: a program ended by itself (exit code $status)"
stop
exit "$status"
