#!/usr/bin/env bash
# Installs the dependencies, then tests in two builds:
#
# 1. clang, Debug, with AddressSanitizer and UndefinedBehaviorSanitizer and the
#    libFuzzer targets: every test in a process of its own (CTest label
#    "each"), beside the checks of the build (includes, exports, style, whole
#    sessions of the program, the display tests); then each fuzz target runs
#    a few seconds from its seeds.
# 2. GCC, Release: each test program as one process, its tests in a random
#    order (CTest label "whole"; the seed is printed), and the checks that
#    depend on the build (exports, whole sessions). No test may depend on the
#    sanitizers' allocator, the compiler, the optimisation level, a fresh
#    process or the order of the tests.
#
# In CI (the environment variable CI set) a test whose dependency is missing
# fails; elsewhere it is skipped and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${VELMORA_FUZZ_SECONDS:-5}

echo "== 1. sanitizers (clang, Debug) =="
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
ctest --test-dir build-test -j "$jobs" --output-on-failure --timeout 1800 -LE whole

echo "== fuzz targets, ${fuzz_seconds} s each from their seeds =="
# Each target fills an empty corpus folder with seeds from the program's own
# writers, then mutates them; an input that breaks it is kept under
# build-test/fuzz-crashes/ and its log shown.
corpora=$(mktemp -d)
trap 'rm -rf "$corpora"' EXIT
mkdir -p build-test/fuzz-crashes
fuzz_one() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$corpora/$name"
  if ! "$target" -max_total_time="$fuzz_seconds" -artifact_prefix="build-test/fuzz-crashes/$name-" \
       "$corpora/$name" > "$corpora/$name.log" 2>&1; then
    cat "$corpora/$name.log"
    echo "fuzz target $name failed"
    return 1
  fi
}
export -f fuzz_one
export corpora fuzz_seconds
printf '%s\n' build-test/fuzz/fuzz_* | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
echo "every fuzz target ran ${fuzz_seconds} s without a fault"

echo "== 2. Release (GCC) =="
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
cmake --build build-release -j "$jobs"
# The tests one by one (every name with a dot, Suite.Test: gtest's names,
# which CTest finds when it runs and labels too late to filter by label) ran
# above; here the whole programs and the checks of the build. The style and
# include checks read the sources only, and the display tests (<name>_wm,
# <name>_icewm, <name>_bare) drive the program as a user does: they ran above
# too.
ctest --test-dir build-release -j "$jobs" --output-on-failure --timeout 1800 \
      -E '[.]|^(code_style_[0-9]+|layer_includes)$|_(wm|icewm|bare)$'
