#!/usr/bin/env bash
# One entry for setting up, building, testing and running the suite.
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh run    install what is missing, build, run the main job on the bundled example
#   ./build.sh build  install what is missing and build
#   ./build.sh fuzz   build the readers' libFuzzer targets with clang and run each briefly
#                     (part of "test"; TESS_FUZZ_SECONDS sets the time per target, default 5)
# TESS_JOBS sets how many jobs build and test at once (default: every core).
# Safe to repeat: installs nothing that is present, rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-test}

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
          fonts-liberation xvfb xauth openbox xdotool clang libclang-rt-14-dev
          libfftw3-dev gemmi-dev tmux grace gfortran gemmi python3-gemmi python3-pycifrw liblapack-dev
          ghostscript libwmf-bin poppler-utils hp2xx)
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
jobs=${TESS_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "TESS_JOBS must be a positive whole number, not '$jobs'" >&2
  exit 2
fi

# The fuzz build: its own folder, clang with libFuzzer and the sanitizers.
run_fuzzers() {
  # An absolute folder: some targets run their inputs in a scratch folder of
  # their own, and an input that fails must be kept where the log says.
  local fb="$build-fuzz" seconds=${TESS_FUZZ_SECONDS:-5}
  case $fb in /*) ;; *) fb="$PWD/$fb" ;; esac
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
    # Every test executable runs its cases in a shuffled order, the same in every run,
    # so that a case relying on the ones before it is found.
    GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=2024 \
      ctest --test-dir "$build" -j "$jobs" --output-on-failure --no-tests=error
    run_fuzzers
    ;;
  fuzz)
    run_fuzzers
    ;;
  run)
    # The refinement program on its bundled job (corundum, constant-wavelength
    # neutrons), in a scratch copy of the job's folder.
    exe="$(cd "$build" && pwd)/pravon/pravon"
    work=$(mktemp -d)
    cp examples/corundum/* "$work"/
    (cd "$work" && "$exe" corundum)
    echo "listing: $work/corundum.out; the refined state in $work/corundum.new"
    # Sequential mode on a numbered series of the corundum data.
    for n in 1 2 3; do cp "$work/corundum.dat" "$work/cor$n.dat"; done
    cp examples/corundum/corundum.pcr "$work/series.pcr"
    (cd "$work" && echo | "$exe" cyc series cor 1 3 y | grep 'Pravon processing')
    echo "sequential results: $work/series.seq, log: $work/series.log"
    # The windowed build on the same job, headless: No to both questions after the run.
    wwork=$(mktemp -d)
    cp examples/corundum/* "$wwork"/
    printf 'dialog 7\ndialog 7\nmessage_box 1\n' > "$wwork/answers"
    (cd "$wwork" && REALWIN_BACKEND=headless REALWIN_SCRIPT=answers "$OLDPWD/$build/pravon/wpravon" corundum)
    echo "wpravon corundum (headless): $wwork/corundum.new"
    # The Fourier program on its bundled jobs (silicon, rock salt), run in a
    # scratch copy of examples/fourier.
    fourier_run=$(mktemp -d)
    cp examples/fourier/*.inp examples/fourier/*.fou "$fourier_run"/
    for job in si nacl; do
      (cd "$fourier_run" && "$OLDPWD/$build/fourier/fourier" "$job" > /dev/null)
      echo "fourier $job: $(tail -n 7 "$fourier_run/$job.fout" | grep -o 'Fourier Program finished.*')"
    done
    echo "outputs (.fout, .pks, .bin) in $fourier_run"
    # The data-reduction program on its bundled job (alpha-quartz), run in a
    # scratch copy of examples/sxredux.
    sxredux_run=$(mktemp -d)
    cp examples/sxredux/*.red examples/sxredux/*.hkl "$sxredux_run"/
    (cd "$sxredux_run" && "$OLDPWD/$build/sxredux/sxredux" quartz > /dev/null)
    echo "sxredux quartz:$(grep -o 'R-internal.*' "$sxredux_run/quartz.out")"
    echo "outputs (.out, .int, .rej) in $sxredux_run"
    # kovrep: the bundled jobs, each run in a scratch folder; the listings stay there.
    kovrep_exe="$(cd "$build" && pwd)/kovrep/kovrep"
    kovrep_dir=$(mktemp -d)
    cp examples/kovrep/*.smb "$kovrep_dir"
    for job in "$kovrep_dir"/*.smb; do
      (cd "$kovrep_dir" && "$kovrep_exe" "$(basename "$job" .smb)")
    done
    echo "kovrep listings (.bsr) and block files (.pn) in $kovrep_dir"
    # valenzo, the bond-valence program that GValenzo starts, on the rutile job.
    valenzo_run=$(mktemp -d)
    cp examples/gvalenzo/* "$valenzo_run"/
    (cd "$valenzo_run" && "$OLDPWD/$build/gvalenzo/valenzo" rutile)
    echo "valenzo rutile, bond-valence sums:"; grep '^    [A-Z]' "$valenzo_run/rutile_sum.bvs"
    echo "outputs (.bvs, _sum.bvs) in $valenzo_run"
    # The indexing program on its bundled patterns, headless, in a scratch copy of
    # examples/indexing: no control files, the stop dialog's button.
    index_run=$(mktemp -d)
    cp examples/indexing/*.zuz04 "$index_run"/
    printf 'dialog 7 press 3\ndialog 0 press 3\n' > "$index_run/answers"
    for job in si mono; do
      rm -f "$index_run/wdikhot04.ini"
      (cd "$index_run" && REALWIN_BACKEND=headless REALWIN_SCRIPT=answers "$OLDPWD/$build/dikhot/wdikhot04" "$job.zuz04")
      echo "wdikhot04 $job: $(sed -n 7p "$index_run/$job.ucp")"
    done
    echo "outputs (.ind, .ucp, .cry, .sum) in $index_run"
    ;;
  *)
    echo "usage: $0 [test|run|build|fuzz]" >&2
    exit 2
    ;;
esac
