#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60),
# starting from the seed inputs under tests/data/fuzz. New inputs go to a scratch copy, never into
# the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/fuzz -j "$(nproc)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in codec ini dib names; do
    mkdir -p "$scratch/$target"
    cp tests/data/fuzz/$target/* "$scratch/$target/"
    echo "fuzzing $target for ${seconds}s"
    TMPDIR="$scratch" build/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/" "$scratch/$target" 2>&1 | tail -n 3
    # libFuzzer exits non-zero on a finding; pipefail carries it out.
done
