#!/usr/bin/env bash
# One entry for setting up, building, testing and running the suite.
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh run    install what is missing, build, run the main job on the bundled example
#   ./build.sh build  install what is missing and build
# Safe to repeat: installs nothing that is present, rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-test}

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
          fonts-liberation xvfb xauth)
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
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$jobs"

case "$what" in
  build) ;;
  test)
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error
    ;;
  run)
    echo "No program of the suite is built yet: there is no main job to run."
    ;;
  *)
    echo "usage: $0 [test|run|build]" >&2
    exit 2
    ;;
esac
