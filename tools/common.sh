# Shared settings of the build and test scripts (sourced, not run).

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
BUILD_DIR="${ZORVO_BUILD_DIR:-$ROOT/build}"


# ccache shares hits across clones in different folders (see CMakeLists.txt).
export LANG=C.UTF-8

zorvo_configure_native() { # <dir> [cmake args...]
	local dir="$1"
	shift
	cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

zorvo_configure_windows() { # <dir> [cmake args...]
	local dir="$1"
	shift
	# The prefix of the Windows libraries (see tools/win-deps.sh).
	ZORVO_WIN_PREFIX="$(bash "$ROOT/tools/win-deps.sh" | tail -1)"
	export ZORVO_WIN_PREFIX
	cmake -S "$ROOT" -B "$dir" -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
		-DZORVO_WIN_PREFIX="$ZORVO_WIN_PREFIX" "$@" >/dev/null
}

# Wine: a prefix of our own, created on first use. The wine server is booted
# with every descriptor redirected so that it never holds our output pipe
# open, and stopped when the script exits.
WINE_BIN=/usr/lib/wine/wine64
WINESERVER_BIN=/usr/lib/wine/wineserver

zorvo_wine_start() {
	export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/zorvo/wineprefix}"
	export WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d
	mkdir -p "$HOME" "$WINEPREFIX"
	trap zorvo_wine_stop EXIT
	"$WINESERVER_BIN" -p </dev/null >/dev/null 2>&1 || true
	"$WINE_BIN" wineboot --init </dev/null >/dev/null 2>&1
}

zorvo_wine_stop() {
	"$WINESERVER_BIN" -k </dev/null >/dev/null 2>&1 || true
}
