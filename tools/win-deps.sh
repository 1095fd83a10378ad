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
	# An epoch's colon is left out of the folder name: build tools read colons
	# in paths as list separators.
	local dir="$CACHE/src/${name}_${version//:/_}"
	if [[ ! -d "$dir/.unpacked" ]]; then
		local dl="$CACHE/src/dl-${name}_${version//:/_}"
		rm -rf "$dl" "$dir"
		mkdir -p "$dl"
		chmod 777 "$dl" # apt's download user writes here
		# The names are source packages: a binary package of the same name
		# (brotli's command-line tool) must not redirect the look-up.
		if ! (cd "$dl" && apt-get source -q --only-source --download-only "$name=$version" >&2); then
			apt-get update -q >&2 # The package lists may be missing or stale.
			(cd "$dl" && apt-get source -q --only-source --download-only "$name=$version" >&2) || return 1
		fi
		# apt checked the files against the archive's signed index. errexit
		# does not reach into a command substitution, so failures return by
		# hand: a failed fetch must never be marked as unpacked.
		(cd "$dl" && dpkg-source --no-check -x ./*.dsc src >&2) || return 1
		mv "$dl/src" "$dir" || return 1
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

# zlib's CMake file also builds a DLL, which needs a resource script that the
# Debian tarball leaves out, so only the static library is built and it is
# installed by hand under the name the linker looks for.
build_zlib() { # srcdir
	local bld="$CACHE/build-zlib"
	cmake -S "$1" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
		-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$STAGE" \
		-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=
	cmake --build "$bld" -j "$JOBS" --target zlibstatic
	mkdir -p "$STAGE/include" "$STAGE/lib"
	cp "$1/zlib.h" "$bld/zconf.h" "$STAGE/include/"
	cp "$bld/libzlibstatic.a" "$STAGE/lib/libz.a"
}

build_libzstd() { # srcdir
	cmake_build "$1/build/cmake" "$CACHE/build-libzstd" -DZSTD_BUILD_SHARED=OFF \
		-DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
		-DZSTD_MULTITHREAD_SUPPORT=ON
}

# Brotli always builds its DLLs as well: they are removed, and the static
# libraries take the plain names.
build_brotli() { # srcdir
	cmake_build "$1" "$CACHE/build-brotli" -DBROTLI_DISABLE_TESTS=ON
	rm -f "$STAGE"/bin/libbrotli*.dll "$STAGE"/lib/libbrotli*.dll.a
	local part
	for part in common dec enc; do
		cp "$STAGE/lib/libbrotli$part-static.a" "$STAGE/lib/libbrotli$part.a"
	done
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
