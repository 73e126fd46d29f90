#!/usr/bin/env bash
# Runs the sample as a phone would, twice: lays out the application package (build/run/app) and a fresh
# persistent data folder (build/run/data/...), starts the update server on loopback with the sample's patch,
# the game server that the sample's connection talks to, the access gateway (relaying to that game server only,
# with the speed test's echo point) and the gateway's token service (listing the gateway and the game server),
# runs gamehost headless (the first run installs and updates), then runs it again on the same data folder
# (nothing to install, up to date). Exits 0 only when both runs did. Extra arguments go to both gamehost runs.
# At the end it says where the host's log files are and the xlogcat command that reads them (they are
# encrypted to the sample's development key pair, app/sample/dev/). Expects a finished build (./dev run builds
# first); GH_BUILD_DIR names another build folder, GH_RUN_DIR another folder for the run (default build/run).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${GH_BUILD_DIR:-$ROOT/build}"
RUN="${GH_RUN_DIR:-$BUILD/run}"
APP="$RUN/app"
# The private half of the key pair whose public half the sample's settings hold: development only.
LOG_KEY="$ROOT/app/sample/dev/xlog-dev-key.pem"
# The phone's layout of the persistent folder: the expansion folder is found by replacing "Android/data".
DATA="$RUN/data/sdcard/Android/data/com.kovalthk.tqx/files"

for f in "$BUILD/bin/gamehost" "$BUILD/bin/updateserver" "$BUILD/bin/gameserver" "$BUILD/bin/gateway" \
    "$BUILD/bin/tokenservice" "$BUILD/app/assets/k27.zip" "$BUILD/app/assets/PubData/kgw/kgw.ini" \
    "$BUILD/sample/server/update.ini"; do
    [ -e "$f" ] || { echo "run_sample: $f is missing; build first (./dev build)" >&2; exit 1; }
done

rm -rf "$RUN"
mkdir -p "$RUN" "$DATA"
cp -a "$BUILD/app" "$APP"

# The servers, each on a free loopback port; they end with this script at the latest.
SERVERS=()
trap 'kill "${SERVERS[@]}" 2>/dev/null || true; wait "${SERVERS[@]}" 2>/dev/null || true' EXIT
# Waits for the port files named (in $RUN) while every server started so far runs; prints nothing.
wait_ports() {
    local f pid
    for f in "$@"; do
        for _ in $(seq 100); do
            [ -s "$RUN/$f" ] && break
            for pid in "${SERVERS[@]}"; do
                kill -0 "$pid" 2>/dev/null || { echo "run_sample: a server did not start" >&2; exit 1; }
            done
            sleep 0.05
        done
        [ -s "$RUN/$f" ] || { echo "run_sample: a server gave no port ($f)" >&2; exit 1; }
    done
}
port_of() { tr -d '\n' < "$RUN/$1"; }
"$BUILD/bin/updateserver" "$BUILD/sample/server" --port-file "$RUN/port" &
SERVERS+=($!)
"$BUILD/bin/gameserver" --port-file "$RUN/game-port" &
SERVERS+=($!)
wait_ports port game-port
PORT="$(port_of port)"
GAME_PORT="$(port_of game-port)"
# The sample connects to the game server named here (and to none when it is unset).
export GH_GAME_SERVER="127.0.0.1:$GAME_PORT"
# The access gateway relays to that game server only; the token service lists the gateway's access point (with
# its echo point) and the game server itself.
"$BUILD/bin/gateway" --allow "127.0.0.1:$GAME_PORT" --port-file "$RUN/gateway-port" \
    --echo-port-file "$RUN/echo-port" &
SERVERS+=($!)
wait_ports gateway-port echo-port
"$BUILD/bin/tokenservice" --entry "127.0.0.1,$(port_of gateway-port),0,0;127.0.0.1,$(port_of echo-port)" \
    --entry "127.0.0.1,$GAME_PORT,0,1" --port-file "$RUN/token-port" &
SERVERS+=($!)
wait_ports token-port

# Every copy of the manifest in the package names the server's address: the packaged copy, and the package
# copy at the top of k27.zip (replaced in the zip; its digests cover the other files only).
sed -i "s/127\.0\.0\.1:PORT/127.0.0.1:$PORT/g" "$APP/assets/update.ini"
mkdir -p "$RUN/zip"
unzip -p "$APP/assets/k27.zip" update.ini | sed "s/127\.0\.0\.1:PORT/127.0.0.1:$PORT/g" > "$RUN/zip/update.ini"
(cd "$RUN/zip" && zip -X -q "$APP/assets/k27.zip" update.ini)
rm -rf "$RUN/zip"
# The gateway library's settings in the package name the token service.
sed -i "s/127\.0\.0\.1:PORT/127.0.0.1:$(port_of token-port)/g" "$APP/assets/PubData/kgw/kgw.ini"

# A safety limit: the sample quits by itself after its frames; a run that hangs fails here instead.
LIMIT=(--seconds 60)

run() {
    local name="$1" log="$RUN/$1.log"
    shift
    echo "== gamehost, $name run"
    set +e
    "$BUILD/bin/gamehost" --app "$APP" --data "$DATA" --profile "$ROOT/app/sample/profile.json" \
        "${LIMIT[@]}" "$@" 2>&1 | tee "$log"
    local rc="${PIPESTATUS[0]}"
    set -e
    if [ "$rc" -ne 0 ]; then
        echo "run_sample: the $name run failed (exit $rc)" >&2
        return 1
    fi
    if ! grep -q "Main after" "$log"; then
        echo "run_sample: the $name run did not reach Main" >&2
        return 1
    fi
}

status=0
if run first "$@" && run second "$@"; then
    echo "run_sample: both runs done (logs in $RUN)"
else
    status=1
fi
# Where the host's own log files are, and the command that prints them.
echo "run_sample: the host's log files are in $DATA/logfile"
READ="$(printf '%q' "$BUILD/bin/xlogcat") --key $(printf '%q' "$LOG_KEY") $(printf '%q' "$DATA/logfile")/*.xlog"
echo "run_sample: read them with: $READ"
exit "$status"
