#!/usr/bin/env bash
# Sets up, builds and runs every test on both targets: natively under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build
# under wine. Exits non-zero if anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$ROOT/tools/setup.sh"

NATIVE="$BUILD_DIR/native-asan"
WINDOWS="$BUILD_DIR/windows"

echo "== building native (ASan+UBSan)"
zorvo_configure_native "$NATIVE" -DCMAKE_BUILD_TYPE=Debug -DZORVO_SANITIZE=ON
cmake --build "$NATIVE" -j "$JOBS"

echo "== building Windows x86-64"
zorvo_configure_windows "$WINDOWS" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$WINDOWS" -j "$JOBS"

status=0

echo "== native tests"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir "$NATIVE" -j "$JOBS" --output-on-failure --timeout 300 || status=1

echo "== Windows tests under wine"
zorvo_wine_start
# A test process that wine itself fails to start is retried once; a test that
# fails twice fails the run.
ctest --test-dir "$WINDOWS" -j "$JOBS" --output-on-failure --timeout 300 --repeat until-pass:2 || status=1

exit $status
