#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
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
# Each target runs for its time, however much work a loaded machine gets
# through in it. An input counts as hanging only after 60 s: each takes well
# under a second, but a run at a load of 30 once met the 5 s this script gave
# before on inputs of 0.03 s. A target is stopped when its resident memory
# passes 4096 MB or one allocation asks for more than 2048 MB (the targets
# peak under 450 MB, corpus and sanitizer included: stat::peak_rss_mb). A
# target killed from outside (the machine's out-of-memory killer) leaves no
# finding: it is run once more, and fails only if that happens again.
#
# KAV_WERROR=ON in the environment makes every compiler warning an error.
#
# Exits 0 when no target found anything, 1 when some target did, 2 on a
# usage or build error.
set -uo pipefail

readonly DEFAULT_SECONDS=60
readonly INPUT_TIMEOUT_SECONDS=60
readonly RSS_LIMIT_MB=4096
readonly MALLOC_LIMIT_MB=2048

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
  options=(-max_total_time="${seconds}" -timeout="${INPUT_TIMEOUT_SECONDS}" -rss_limit_mb="${RSS_LIMIT_MB}"
    -malloc_limit_mb="${MALLOC_LIMIT_MB}" -print_final_stats=1 -artifact_prefix="${findings}/")
  dictionary="${repo_root}/fuzz/${target}.dict"
  [[ -f "${dictionary}" ]] && options+=(-dict="${dictionary}")

  for attempt in 1 2; do
    echo "== ${target}: ${seconds} s"
    artifacts_before="$(ls -A "${findings}" | wc -l)"
    "${build_dir}/fuzz/${target}" "${options[@]}" "${scratch}" >"${log}" 2>&1
    result=$?
    # libFuzzer reports what it finds and keeps the input; a kill by a signal
    # with neither came from outside.
    if [[ ${result} -gt 128 && "$(ls -A "${findings}" | wc -l)" == "${artifacts_before}" ]] &&
      ! grep -q '^==[0-9]*== *ERROR\|^SUMMARY: ' "${log}"; then
      echo "${target}: killed by signal $((result - 128)) from outside, with no finding"
      [[ ${attempt} == 1 ]] && continue
    fi
    break
  done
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
