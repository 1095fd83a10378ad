#!/usr/bin/env bash
# Builds the Windows versions of the third-party libraries from pinned Debian
# source packages into a cache outside the repository, keyed by the lock file,
# this script, the toolchain file and the compiler version. A second run with
# the same key does nothing. Prints the install prefix on its last line.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LOCK="$ROOT/tools/win-deps.lock"
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
CACHE="${ZORVO_DEPS_CACHE:-$HOME/.cache/zorvo/win-deps}"
JOBS="${JOBS:-$(nproc)}"

key=$( {
	cat "$LOCK" "${BASH_SOURCE[0]}" "$TOOLCHAIN"
	x86_64-w64-mingw32-g++-posix -dumpfullversion
} | sha256sum | cut -c1-12)
PREFIX="$CACHE/win64-$key"

if [[ -f "$PREFIX/.complete" ]]; then
	echo "$PREFIX"
	exit 0
fi

mkdir -p "$CACHE/src"
exec 9>"$CACHE/.lock"
flock 9
if [[ -f "$PREFIX/.complete" ]]; then # Built by another run while we waited.
	echo "$PREFIX"
	exit 0
fi

STAGE="$PREFIX.tmp"
rm -rf "$STAGE"
mkdir -p "$STAGE" "$CACHE/logs"

# Fetches and unpacks NAME=VERSION (with Debian's patches) into the source cache.
fetch() { # name version -> prints the source folder
	local name="$1" version="$2"
	local upstream="${version#*:}"
	upstream="${upstream%-*}"
	local dir="$CACHE/src/${name}_${version}"
	if [[ ! -d "$dir/.unpacked" ]]; then
		local dl="$CACHE/src/dl-${name}_${version}"
		rm -rf "$dl" "$dir"
		mkdir -p "$dl"
		chmod 777 "$dl" # apt's download user writes here
		if ! (cd "$dl" && apt-get source -q --download-only "$name=$version" >&2); then
			apt-get update -q >&2 # The package lists may be missing or stale.
			(cd "$dl" && apt-get source -q --download-only "$name=$version" >&2)
		fi
		# apt checked the files against the archive's signed index.
		(cd "$dl" && dpkg-source --no-check -x ./*.dsc src >&2)
		mv "$dl/src" "$dir"
		rm -rf "$dl"
		mkdir -p "$dir/.unpacked"
	fi
	echo "$dir"
}

cmake_build() { # srcdir builddir [args...]
	local src="$1" bld="$2"
	shift 2
	cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$STAGE" \
		-DCMAKE_PREFIX_PATH="$STAGE" -DBUILD_SHARED_LIBS=OFF \
		-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= "$@"
	cmake --build "$bld" -j "$JOBS"
	cmake --install "$bld"
}

build_mbedtls() { # srcdir
	cmake_build "$1" "$CACHE/build-mbedtls" -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF \
		-DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON
}

# Its CMake file installs only a shared library, so the static one and the
# header are copied into the prefix by hand, where the native -dev package
# puts them.
build_libpolyclipping() { # srcdir
	local bld="$CACHE/build-libpolyclipping"
	cmake -S "$1/cpp" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
		-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
		-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=
	cmake --build "$bld" -j "$JOBS" --target polyclipping
	mkdir -p "$STAGE/include/polyclipping" "$STAGE/lib"
	cp "$1/cpp/clipper.hpp" "$STAGE/include/polyclipping/"
	cp "$bld/libpolyclipping.a" "$STAGE/lib/"
}

while read -r name version _; do
	[[ -z "$name" || "$name" == \#* ]] && continue
	echo "win-deps: building $name $version" >&2
	src=$(fetch "$name" "$version")
	if ! "build_${name//-/_}" "$src" >"$CACHE/logs/$name.log" 2>&1; then
		echo "win-deps: $name failed; see $CACHE/logs/$name.log" >&2
		tail -30 "$CACHE/logs/$name.log" >&2
		exit 1
	fi
done <"$LOCK"

rm -rf "$CACHE"/build-*
touch "$STAGE/.complete"
rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
# Keep the two newest prefixes.
ls -dt "$CACHE"/win64-* 2>/dev/null | grep -v '\.tmp$' | tail -n +3 | xargs -r rm -rf
echo "$PREFIX"
