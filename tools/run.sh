#!/usr/bin/env bash
# Sets up, builds and runs the engine (the Windows executable, under wine).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/tools/setup.sh"

WINDOWS="$BUILD_DIR/windows"
zorvo_configure_windows "$WINDOWS" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$WINDOWS" -j "$JOBS"

EXE="$WINDOWS/zorvo.exe"
if [[ ! -f "$EXE" ]]; then
	echo "Built the engine's libraries and tests. There is no zorvo.exe yet: the engine's start-up is not built, so there is nothing to run."
	exit 0
fi
zorvo_wine_start
"$WINE_BIN" "$EXE" "$@"
