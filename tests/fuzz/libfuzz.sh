#!/usr/bin/env bash
# Coverage-guided fuzzing of whole console, xboard and UCI sessions, and of the network file's
# loader (target network), with libFuzzer, in a build with the address and undefined-behaviour
# sanitizers.
#
#   tests/fuzz/libfuzz.sh                   every target side by side, 300 seconds each
#   tests/fuzz/libfuzz.sh --seconds 1800 xboard
#   tests/fuzz/libfuzz.sh --smoke           runs every seed and saved finding once, then stops
#   tests/fuzz/libfuzz.sh xboard -- -len_control=0    passes the flags after -- on to libFuzzer
#
# The corpus grows in build-fuzz/corpus/<target>/ across runs; it starts from the transcript
# inputs (console), tests/fuzz/seeds/<target>/ and the saved findings in
# tests/fuzz/regressions/<target>/. A crash, sanitizer report, time-out or memory blow-up is
# written to build-fuzz/findings/<target>/; once fixed, copy it into tests/fuzz/regressions/<target>/,
# where the test suite replays it. The engine runs in books/ so that the book code is fuzzed too.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

seconds=300
smoke=0
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --smoke) smoke=1; shift ;;
    console|xboard|uci|network) targets+=("$1"); shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(console xboard uci network)

# clang's libFuzzer and sanitizer runtimes come with Debian's libclang-rt-dev.
install_fuzzer_runtime() {
  local probe
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/t.cpp"
  if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/t.cpp" -o "$probe/t" 2>/dev/null; then
    echo "installing clang and its fuzzer runtime"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq clang libclang-rt-dev
  fi
  rm -rf "$probe"
}

install_fuzzer_runtime
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELDRA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_console fuzz_xboard fuzz_uci fuzz_network

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Seed folders of one target: what it starts from besides its own corpus.
seed_folders() {
  local target=$1
  if [ "$target" = console ]; then
    local transcripts="build-fuzz/seeds/console"
    mkdir -p "$transcripts"
    cp tests/transcripts/*.in "$transcripts/"
    echo "$root/$transcripts"
  fi
  [ -d "tests/fuzz/seeds/$target" ] && echo "$root/tests/fuzz/seeds/$target"
  [ -d "tests/fuzz/regressions/$target" ] && echo "$root/tests/fuzz/regressions/$target"
  return 0
}

# Runs one target; its log goes to build-fuzz/<target>.log.
run_target() {
  local target=$1
  local corpus="$root/build-fuzz/corpus/$target"
  local findings="$root/build-fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  local started=$SECONDS
  local -a seeds
  mapfile -t seeds < <(seed_folders "$target")
  local -a common=(-dict="$root/tests/fuzz/keldra.dict" -max_len=4096 -timeout=30 -rss_limit_mb=4096
    -artifact_prefix="$findings/" -print_final_stats=1)
  local -a run=(-runs=0)
  [ "$smoke" = 1 ] || run=(-max_total_time="$seconds" "$corpus")
  local status=0
  (cd books && "$root/build-fuzz/tests/fuzz/fuzz_$target" "${common[@]}" "${extra[@]}" "${run[@]}" "${seeds[@]}") \
    >"build-fuzz/$target.log" 2>&1 || status=$?
  echo $((SECONDS - started)) >"build-fuzz/$target.seconds"
  return $status
}

pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then result=clean; else result=FINDING; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$target.log" | grep -o '[0-9]*$' || echo 0)
  time_s=$(cat "build-fuzz/$target.seconds")
  printf '%-8s %-8s %10s executions %6s s   log: build-fuzz/%s.log\n' "$target" "$result" "$runs" "$time_s" "$target"
done
if [ "$status" != 0 ]; then
  echo "findings:"
  ls -l build-fuzz/findings/*/ 2>/dev/null || true
fi
exit "$status"
