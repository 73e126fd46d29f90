#!/usr/bin/env bash
# Lays out the sample application package and a fresh data folder under build/run/ and runs gamehost on it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUN="$ROOT/build/run"
rm -rf "$RUN/data"
mkdir -p "$RUN/app" "$RUN/data"
exec "$ROOT/build/bin/gamehost" --app "$RUN/app" --data "$RUN/data" --frames 10 "$@"
