#!/usr/bin/env bash
# The demo (./run demo builds first): matka-service with its demo data on a free loopback port, and the client
# against it. With no display ($DISPLAY and $WAYLAND_DISPLAY unset) the client runs its built-in tour offscreen
# and the paths of the pictures it drew are printed. Its temporary folder (stores, logs, pictures) is removed when
# it ends, unless --keep is given. With --web the service serves the web client (./run web builds it) at /play/
# and the demo prints its address and waits, instead of opening the desktop client. Other arguments go to the
# client.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${MATKA_BUILD_DIR:-build}
client=$build/matka
service=$build/matka-service
if [ ! -x "$client" ]; then
  echo "demo: $client is missing; run ./run build first" >&2
  exit 1
fi

keep=0
web=0
client_args=()
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --web) web=1 ;;
    *) client_args+=("$arg") ;;
  esac
done
web_args=()
if [ "$web" -eq 1 ]; then
  if [ ! -e build-web/play/service-worker.js ] || [ ! -x "$service" ]; then
    echo "demo: the web demo needs build-web/play and $service; ./run demo --web builds both" >&2
    exit 1
  fi
  web_args=(--web-dir build-web/play)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/matka-demo.XXXXXX")
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  if [ "$keep" -eq 1 ]; then
    echo "demo: kept $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

# No service answers on the discard port, so without matka-service the client still opens and says so itself.
app_url=http://127.0.0.1:9/api/
site_url=http://127.0.0.1:9/
mobile=""
password=""
if [ -x "$service" ]; then
  "$service" --demo --listen 127.0.0.1:0 --data-dir "$work/service" ${web_args[@]+"${web_args[@]}"} \
    >"$work/service.out" 2>"$work/service.log" &
  service_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/service.out" | head -n 1)
    [ -n "$port" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "demo: matka-service ended at start:" >&2
      cat "$work/service.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "demo: matka-service did not say where it listens" >&2
    exit 1
  fi
  app_url=http://127.0.0.1:$port/api/
  site_url=http://127.0.0.1:$port/
  echo "demo: matka-service listens on 127.0.0.1:$port (its log: $work/service.log)"
  grep '^demo:' "$work/service.out" || true
  credentials=$(sed -n 's/^demo: sign in with mobile \([0-9]*\) and password \(.*\)$/\1 \2/p' "$work/service.out" | head -n 1)
  mobile=${credentials%% *}
  password=${credentials#* }
else
  echo "demo: $service is not built yet (the reference service is still being written)."
  echo "demo: the client opens anyway, against no service: signing in will fail with a connection error."
fi

if [ "$web" -eq 1 ]; then
  echo "demo: open http://127.0.0.1:$port/play/ in a browser on this machine; Ctrl-C ends the demo"
  wait "$service_pid"
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shots=${MATKA_DEMO_SHOTS:-$work/screens}
  echo "demo: no display; running the tour offscreen, pictures in $shots"
  if [ "$keep" -eq 0 ] && [ -z "${MATKA_DEMO_SHOTS:-}" ]; then
    echo "demo: they are removed when the demo ends; ./run demo --keep keeps them"
  fi
  "$client" --offscreen --tour "${mobile:-0000000000} ${password:-none}" --screenshot-dir "$shots" \
    --data-dir "$work/client" --app-url "$app_url" --site-url "$site_url" ${client_args[@]+"${client_args[@]}"}
else
  "$client" --data-dir "$work/client" --app-url "$app_url" --site-url "$site_url" ${client_args[@]+"${client_args[@]}"}
fi
