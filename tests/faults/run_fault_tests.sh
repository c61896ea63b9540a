#!/usr/bin/env bash
# Fault tests of the whole program that need more than a scratch folder:
# another user's permissions, a limit on open files or on file size, console
# streams that cannot be used, hard links and absolute paths. Each case is a
# table of runs; every run must end with its exact console bytes and exit
# status, and must leave the files it promises to keep as they were.
#
# Usage: run_fault_tests.sh KAV CASE     run one case (exit 0 pass, 1 fail, 77 skipped)
#        run_fault_tests.sh --list       the names of the cases
set -u

readonly CASES="protected_as_nobody too_many_open_files standard_streams report_is_series file_size_limit"
readonly SKIP=77

if [ "${1:-}" = --list ]; then
  echo "$CASES"
  exit 0
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 KAV CASE | --list" >&2
  exit 2
fi
kav=$(realpath "$1")
case_name=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
nine="$repo/examples/nine_pairs.dat"
# The 21 banner lines that start every run, as the reviewed golden case shows them.
banner=$(head -n 21 "$repo/tests/golden/cases/complete_run/expected/console"; printf x)
banner=${banner%x}

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAIL [$row]: $*"
  failed=1
}

# The console of a run that fails: the banner, the prompts it showed, then a
# file or console failure block.
#   io_console PROMPTS MESSAGE CODE STATUS
io_console() {
  printf '%s%s\r\n? Error: %s\r\n  Error Code%5d, Status  %s\r\n' "$banner" "$1" "$2" "$3" "$4"
  printf 'PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n'
}
readonly SERIES_PROMPT="Give Input Filename: "
readonly BOTH_PROMPTS="Give Input Filename: Enter the Output Filename: "

# expect_block FILE PROMPTS MESSAGE CODE STATUS: the console bytes of the
# run in FILE are exactly those of io_console.
expect_block() {
  local file=$1
  shift
  if ! cmp -s "$file" <(io_console "$@"); then
    fail "console differs:"
    diff <(io_console "$@" | cat -A) <(cat -A "$file") | head -20
  fi
}

expect_status() {
  [ "$1" = "$2" ] || fail "exit status $1, expected $2"
}

# expect_same FILE ORIGINAL: a file the run must keep, byte for byte.
expect_same() {
  if [ ! -f "$1" ]; then
    fail "$1 is gone"
  elif ! cmp -s "$1" "$2"; then
    fail "$1 was changed"
  fi
}

expect_absent() {
  [ ! -e "$1" ] || fail "$1 must not exist"
}

# A folder for one row of a table, holding the nine-pair series.
new_row() {
  row=$1
  dir="$work/$row"
  mkdir -p "$dir"
  cp "$nine" "$dir/nine.dat"
}

# run_in DIR REPLIES [COMMAND-PREFIX...]: runs the program in DIR with the
# replies on standard input; sets status, the console is in $dir/.console.
run_in() {
  local in_dir=$1 replies=$2
  shift 2
  (cd "$in_dir" && printf '%s' "$replies" | timeout -k 5 60 "$@" "$kav" >"$dir/.console" 2>"$dir/.stderr")
  status=$?
}

# ---------------------------------------------------------------------------
# Access refused: a series that may not be read, a report in a directory that
# may not be written, an existing report that may not be written. Root reads
# and writes everything, so the program runs as the user nobody.
case_protected_as_nobody() {
  local as_user=()
  if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    if ! "${as_user[@]}" true 2>/dev/null; then
      echo "SKIP: cannot run as nobody with setpriv (util-linux), so root's access cannot be dropped"
      exit $SKIP
    fi
    # The program and its folders must be reachable by nobody.
    cp "$kav" "$work/kav"
    chmod 755 "$work" "$work/kav"
    kav="$work/kav"
    if ! "${as_user[@]}" test -x "$kav"; then
      echo "SKIP: the user nobody cannot reach $work"
      exit $SKIP
    fi
  fi
  # Gives a row's folder to the user who runs the program.
  own() { [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$@"; chmod 755 "$dir"; }

  new_row series_unreadable
  cp "$nine" "$dir/s.dat"
  own "$dir"
  chmod 000 "$dir/s.dat"
  run_in "$dir" $'s.dat\nr.rep\n' "${as_user[@]}"
  expect_status "$status" 1
  expect_block "$dir/.console" "$SERIES_PROMPT" "Protected file error in file s.dat" 1035 000B
  expect_absent "$dir/r.rep"

  new_row report_in_read_only_directory
  mkdir "$dir/ro"
  own "$dir"
  chmod 555 "$dir/ro"
  run_in "$dir" $'nine.dat\nro/nine.rep\n' "${as_user[@]}"
  expect_status "$status" 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "Protected file error in file ro/nine.rep" 1035 000B
  [ -z "$(ls -A "$dir/ro")" ] || fail "ro must stay empty"

  new_row report_read_only
  printf 'old report\r\n' >"$dir/old.rep"
  cp "$dir/old.rep" "$work/old.rep.orig"
  own "$dir"
  chmod 444 "$dir/old.rep"
  run_in "$dir" $'nine.dat\nold.rep\n' "${as_user[@]}"
  expect_status "$status" 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "Protected file error in file old.rep" 1035 000B
  expect_same "$dir/old.rep" "$work/old.rep.orig"
}

# ---------------------------------------------------------------------------
# Too many open files. The loader itself needs a descriptor, so the limit is
# lowered only while the program waits at a prompt: the run reads its replies
# from one pipe and writes its console into another, and the limit is set
# once the prompt has arrived, at the lowest descriptor the program has free.
#   run_limited REPLY-BEFORE PROMPT REPLY-AFTER
run_limited() {
  local before=$1 prompt=$2 after=$3 to from pid seen="" c fd lowest
  rm -f "$dir/in" "$dir/out"
  mkfifo "$dir/in" "$dir/out"
  (cd "$dir" && exec "$kav" <"$dir/in" >"$dir/out" 2>"$dir/.stderr") &
  pid=$!
  exec {to}>"$dir/in"
  exec {from}<"$dir/out"
  printf '%s' "$before" >&$to
  while [[ "$seen" != *"$prompt" ]]; do
    if ! IFS= read -r -N 1 -t 60 -u $from c; then
      fail "the prompt \"$prompt\" never came"
      break
    fi
    seen+=$c
  done
  lowest=0
  while [ -e "/proc/$pid/fd/$lowest" ]; do lowest=$((lowest + 1)); done
  prlimit --pid "$pid" --nofile="$lowest:" || fail "prlimit could not lower the limit"
  printf '%s' "$after" >&$to
  exec {to}>&-
  printf '%s' "$seen" >"$dir/.console"
  timeout 60 cat <&$from >>"$dir/.console"
  exec {from}<&-
  wait "$pid"
  status=$?
}

case_too_many_open_files() {
  if ! command -v prlimit >/dev/null || ! command -v mkfifo >/dev/null; then
    echo "SKIP: prlimit (util-linux) and mkfifo are needed to limit the open files of a running program"
    exit $SKIP
  fi
  new_row opening_the_series
  run_limited "" "$SERIES_PROMPT" $'nine.dat\nnine.rep\n'
  expect_status "$status" 1
  expect_block "$dir/.console" "$SERIES_PROMPT" "File system error in file nine.dat" 1034 0004
  expect_absent "$dir/nine.rep"

  new_row creating_the_report
  printf 'old report\r\n' >"$dir/old.rep"
  cp "$dir/old.rep" "$work/old.rep.orig"
  run_limited $'nine.dat\n' "Enter the Output Filename: " $'old.rep\n'
  expect_status "$status" 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "File system error in file old.rep" 1034 0004
  expect_same "$dir/old.rep" "$work/old.rep.orig"
}

# ---------------------------------------------------------------------------
# Console streams that cannot be used. Where the console cannot be written,
# no block can be shown either: the exit status still tells, and the run
# ends before it creates anything.
case_standard_streams() {
  # A pipe whose reader has gone: writing it fails (the signal that would end
  # the program silently is ignored).
  local pipe_read pipe_write
  mkfifo "$work/pipe"
  exec {pipe_read}<>"$work/pipe"
  exec {pipe_write}>"$work/pipe"
  exec {pipe_read}<&-

  local rows=(
    # row                        redirection of the console output
    "console_on_full_disk        >/dev/full"
    "console_closed              >&-"
    "console_pipe_without_reader >&$pipe_write"
  )
  local line name redirect
  for line in "${rows[@]}"; do
    read -r name redirect <<<"$line"
    new_row "$name"
    (cd "$dir" && printf 'nine.dat\nnine.rep\n' | eval "timeout 60 \"\$kav\" $redirect 2>\"\$dir/.stderr\"")
    expect_status $? 1
    expect_absent "$dir/nine.rep"
  done
  exec {pipe_write}>&-

  new_row console_input_closed
  (cd "$dir" && timeout 60 "$kav" <&- >"$dir/.console" 2>"$dir/.stderr")
  expect_status $? 1
  expect_block "$dir/.console" "$SERIES_PROMPT" "File system error in file USER" 1030 0004

  new_row report_to_full_error_stream
  (cd "$dir" && printf 'nine.dat\nERR\n' | timeout 60 "$kav" >"$dir/.console" 2>/dev/full)
  expect_status $? 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "Device full error in file ERR" 1028 0008
}

# ---------------------------------------------------------------------------
# The report named as the file the series was read from, by ways that a
# scratch folder of copied files cannot hold: a hard link and an absolute
# path; and the series read through a link while the report names the file.
case_report_is_series() {
  local rows=(
    # row             series reply  report reply
    "hard_link        nine.dat      hard.dat"
    "absolute_path    nine.dat      ABSOLUTE/nine.dat"
    "series_by_link   link.dat      nine.dat"
  )
  local line name series report
  for line in "${rows[@]}"; do
    read -r name series report <<<"$line"
    new_row "$name"
    ln "$dir/nine.dat" "$dir/hard.dat"
    ln -s nine.dat "$dir/link.dat"
    report=${report/ABSOLUTE/$dir}
    if [ ${#report} -gt 64 ]; then
      echo "note [$row]: not run, the absolute path is longer than a name of 64 characters"
      continue
    fi
    run_in "$dir" "$series"$'\n'"$report"$'\n'
    expect_status "$status" 1
    expect_block "$dir/.console" "$BOTH_PROMPTS" "Protected file error in file $report" 1035 000B
    expect_same "$dir/nine.dat" "$nine"
  done
}

# ---------------------------------------------------------------------------
# A limit on the size of files: writing the report beyond it fails with the
# host's error (no full disk), and the run ends with its block, not killed by
# the signal that the limit raises.
case_file_size_limit() {
  new_row report_beyond_the_limit
  # The console goes through a pipe: a file would meet the limit as well.
  (cd "$dir" && ulimit -f 1 && printf 'nine.dat\nnine.rep\n' | timeout 60 "$kav" 2>/dev/null) | cat >"$dir/.console"
  expect_status "${PIPESTATUS[0]}" 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "File system error in file nine.rep" 1030 0004
}

case " $CASES " in
  *" $case_name "*) "case_$case_name" ;;
  *)
    echo "unknown case $case_name; cases: $CASES" >&2
    exit 2
    ;;
esac
exit $failed
