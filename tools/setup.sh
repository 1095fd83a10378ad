#!/usr/bin/env bash
# Installs everything the native and the Windows builds need. Idempotent:
# a second run installs nothing and returns quickly.
set -euo pipefail

# Debian packages for both builds: the native toolchain and libraries, the
# mingw-w64 cross toolchain, wine to run the Windows tests, and the test and
# benchmark frameworks.
PACKAGES=(
	build-essential cmake ninja-build ccache pkgconf dpkg-dev
	g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
	wine64
	llvm
	googletest libgtest-dev libbenchmark-dev
	libmbedtls-dev libpolyclipping-dev
	zlib1g-dev libzstd-dev libbrotli-dev
	rapidjson-dev
)

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
	SUDO="sudo"
fi

# The Windows libraries are built from Debian source packages, which needs
# source entries for the release this machine runs.
SRC_LIST=/etc/apt/sources.list.d/zorvo-src.sources
need_update=0
if ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
	$SUDO tee "$SRC_LIST" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
	need_update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
		missing+=("$p")
	fi
done

if ((${#missing[@]})) || ((need_update)); then
	$SUDO apt-get update -q
fi
if ((${#missing[@]})); then
	echo "setup: installing ${missing[*]}"
	DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Windows builds of the third-party libraries (cached; instant when built).
bash "$(dirname "${BASH_SOURCE[0]}")/win-deps.sh" >/dev/null
