#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs them.
#
#   scripts/fuzz.sh [TARGET] [SECONDS]
#
# TARGET is expr, script, xml, conndefs, sqlpre, settings, report_template,
# prepared_pages, definitions or all (the default);
# SECONDS is how long each target runs (default 300). The build goes to
# build-fuzz/ (KAVRIN_FUZZ_BUILD_DIR), the growing corpus of each target to
# build-fuzz/corpus/<target>, seeded from tests/fuzz/<target>/corpus and
# regressions; an input that crashes, hangs or trips a sanitizer is written to
# build-fuzz/findings/<target>/ and makes the script fail. Copy such an input
# into tests/fuzz/<target>/regressions/ when the fault is mended.
# Extra libFuzzer flags may come in KAVRIN_FUZZ_FLAGS (e.g. "-jobs=4 -workers=4").
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KAVRIN_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${KAVRIN_JOBS:-3}
ALL=(expr script xml conndefs sqlpre settings report_template prepared_pages definitions)
TARGET=${1:-all}
SECONDS_EACH=${2:-300}

if [ "$TARGET" = all ]; then
  targets=("${ALL[@]}")
else
  case " ${ALL[*]} " in
    *" $TARGET "*) targets=("$TARGET") ;;
    *) echo "fuzz: unknown target '$TARGET' (one of: ${ALL[*]} all)" >&2; exit 2 ;;
  esac
fi

bash "$ROOT/scripts/setup.sh"
# clang with its sanitizer and libFuzzer runtimes.
if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long){return 0;}' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then
  echo "fuzz: installing clang"
  SUDO=()
  [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends clang libclang-rt-dev
fi

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export CCACHE_BASEDIR=$ROOT
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVRIN_FUZZ=ON -DKAVRIN_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$SAN -fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$SAN" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$BUILD/logs"
status=0
summary=()
for t in "${targets[@]}"; do
  corpus=$BUILD/corpus/$t
  findings=$BUILD/findings/$t
  mkdir -p "$corpus" "$findings"
  seeds=()
  for d in corpus regressions; do
    [ -d "$ROOT/tests/fuzz/$t/$d" ] && seeds+=("$ROOT/tests/fuzz/$t/$d")
  done
  log=$BUILD/logs/$t.log
  echo "fuzz: $t for $SECONDS_EACH s (log: $log)"
  # shellcheck disable=SC2086
  if (cd "$BUILD" && "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=20 \
        -rss_limit_mb=4096 -dict="$ROOT/tests/fuzz/$t/$t.dict" -artifact_prefix="$findings/" \
        -close_fd_mask=1 -print_final_stats=1 ${KAVRIN_FUZZ_FLAGS:-} "$corpus" "${seeds[@]}") >"$log" 2>&1; then
    result=clean
  else
    result="FAULT (see $log and $findings)"
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || true)
  summary+=("$(printf '%-9s executions %-10s coverage %-6s features %-7s corpus %-6s %s' \
    "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$(ls "$corpus" | wc -l)" "$result")")
done
printf '%s\n' "${summary[@]}"
exit $status
