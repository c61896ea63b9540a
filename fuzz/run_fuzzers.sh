#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each one
# for a bounded time.
#
# Usage: bash fuzz/run_fuzzers.sh [TARGET [SECONDS]] ...
#   bash fuzz/run_fuzzers.sh fuzz_read_series 60
#   bash fuzz/run_fuzzers.sh fuzz_read_series 30 fuzz_other 120
#   bash fuzz/run_fuzzers.sh                  # every fuzz/fuzz_*.cpp, 60 s each
#
# A target fuzz_NAME starts from the seed corpus fuzz/corpus/NAME/ (if any)
# and uses the dictionary fuzz/fuzz_NAME.dict (if any). It works on a scratch
# copy of the corpus, so the committed corpus stays small; inputs that crash,
# leak or time out are kept in build-fuzz/findings/TARGET/.
#
# KAV_WERROR=ON in the environment makes every compiler warning an error.
#
# Exits 0 when no target found anything, 1 when some target did, 2 on a
# usage or build error.
set -uo pipefail

readonly DEFAULT_SECONDS=60
readonly INPUT_TIMEOUT_SECONDS=5

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${repo_root}/build-fuzz"

# The usage lines of the comment above: on standard output for --help, else
# on standard error with status 2.
usage_text() { sed -n '/^# Usage:/,/^#$/{/^#$/d;s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}"; }
usage() {
  usage_text >&2
  exit 2
}

# Targets and their durations, from the arguments or every fuzz/fuzz_*.cpp.
targets=()
durations=()
if [[ $# -eq 0 ]]; then
  for source in "${repo_root}"/fuzz/fuzz_*.cpp; do
    [[ -e "${source}" ]] || continue
    targets+=("$(basename "${source}" .cpp)")
    durations+=("${DEFAULT_SECONDS}")
  done
fi
while [[ $# -gt 0 ]]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    [0-9]*) echo "run_fuzzers: a duration must follow a target name: $1" >&2; usage ;;
  esac
  targets+=("$1")
  shift
  if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
    durations+=("$1")
    shift
  else
    durations+=("${DEFAULT_SECONDS}")
  fi
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "run_fuzzers: no fuzz targets" >&2
  exit 2
fi

cmake -S "${repo_root}" -B "${build_dir}" -DCMAKE_CXX_COMPILER=clang++ -DKAV_FUZZ=ON \
  -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAV_WERROR="${KAV_WERROR:-OFF}" >/dev/null || exit 2
cmake --build "${build_dir}" --target "${targets[@]}" -j "$(nproc)" || exit 2

scratch_root="$(mktemp -d)"
trap 'rm -rf "${scratch_root}"' EXIT

status=0
summary=()
for index in "${!targets[@]}"; do
  target="${targets[${index}]}"
  seconds="${durations[${index}]}"
  corpus_name="${target#fuzz_}"
  scratch="${scratch_root}/${corpus_name}"
  findings="${build_dir}/findings/${target}"
  log="${build_dir}/${target}.log"
  mkdir -p "${scratch}" "${findings}"
  if [[ -d "${repo_root}/fuzz/corpus/${corpus_name}" ]]; then
    cp -R "${repo_root}/fuzz/corpus/${corpus_name}/." "${scratch}/"
  fi
  options=(-max_total_time="${seconds}" -timeout="${INPUT_TIMEOUT_SECONDS}" -print_final_stats=1
    -artifact_prefix="${findings}/")
  dictionary="${repo_root}/fuzz/${target}.dict"
  [[ -f "${dictionary}" ]] && options+=(-dict="${dictionary}")

  echo "== ${target}: ${seconds} s"
  "${build_dir}/fuzz/${target}" "${options[@]}" "${scratch}" >"${log}" 2>&1
  result=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "${log}" | tail -n 1)"
  # After a finding there are no final stats: take the last progress line.
  [[ -n "${executions}" ]] || executions="$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "${log}" | tail -n 1)"
  if [[ ${result} -eq 0 ]]; then
    summary+=("${target}: ${executions:-?} executions in ${seconds} s, no findings")
  else
    status=1
    tail -n 40 "${log}"
    summary+=("${target}: FINDING (exit ${result}) after ${executions:-?} executions; inputs in ${findings}, log ${log}")
  fi
done

echo
printf '%s\n' "${summary[@]}"
exit "${status}"
