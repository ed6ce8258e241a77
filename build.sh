#!/usr/bin/env bash
# One entry for setting up, building, testing and running the suite.
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh run    install what is missing, build, run the main job on the bundled example
#   ./build.sh build  install what is missing and build
#   ./build.sh fuzz   build the readers' libFuzzer targets with clang and run each briefly
#                     (part of "test"; TESS_FUZZ_SECONDS sets the time per target, default 5)
# Safe to repeat: installs nothing that is present, rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-test}

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev gemmi-dev qt6-base-dev
          fonts-liberation xvfb xauth clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${TESS_BUILD_DIR:-build}
jobs=$(nproc)

# The fuzz build: its own folder, clang with libFuzzer and the sanitizers.
run_fuzzers() {
  local fb="$build-fuzz" seconds=${TESS_FUZZ_SECONDS:-5}
  if [ ! -f "$fb/build.ninja" ]; then
    CXX=clang++ cmake -S . -B "$fb" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_FUZZ=ON
  fi
  cmake --build "$fb" -j "$jobs" --target fuzz_all
  mkdir -p "$fb/artifacts"
  local f name corpus status=0
  for f in "$fb"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    echo "fuzzing $name for ${seconds}s"
    if ! "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$fb/artifacts/$name-" -print_final_stats=0 \
         "$corpus" tests/data/fuzz/"$name" > "$fb/artifacts/$name.log" 2>&1; then
      echo "fuzz target $name failed:"; tail -40 "$fb/artifacts/$name.log"; status=1
    fi
    rm -rf "$corpus"
  done
  return $status
}

if [ "$what" != fuzz ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build" -j "$jobs"
fi

case "$what" in
  build) ;;
  test)
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error
    run_fuzzers
    ;;
  fuzz)
    run_fuzzers
    ;;
  run)
    echo "No program of the suite is built yet: there is no main job to run."
    ;;
  *)
    echo "usage: $0 [test|run|build|fuzz]" >&2
    exit 2
    ;;
esac
