#!/usr/bin/env bash
# Builds the Debian package of the optimised, stripped program (CPack) and prints the package
# file's path as the last line. Install it for every user with: sudo apt install ./<that file>
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
    bash scripts/install-deps.sh >&2
fi

# A build tree of its own, with Debian's hardening flags, so that the release build that
# scripts/run.sh and the benchmarks use stays as it is.
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DHIYOMICHO_BUILD_TESTS=OFF -DHIYOMICHO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/hiyomicho_*.deb
(cd "$build" && cpack -G DEB) >&2
shopt -s nullglob
packages=("$PWD/$build"/hiyomicho_*.deb)
if ((${#packages[@]} != 1)); then
    echo "package.sh: CPack made no package" >&2
    exit 1
fi
echo "${packages[0]}"
