#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fault tests of the whole program that need more than a scratch folder:
# another user's permissions, a limit on open files or on file size, a full
# filesystem, signals, runs at once, console streams that cannot be used,
# links, devices, hard links and absolute paths. Each case is a
# table of runs; every run must end with its exact console bytes and exit
# status, and must leave the files it promises to keep as they were.
#
# Usage: run_fault_tests.sh KAV CASE     run one case (exit 0 pass, 1 fail, 77 skipped)
#        run_fault_tests.sh --list       the names of the cases
set -u

readonly CASES="protected_as_nobody too_many_open_files standard_streams report_is_series file_size_limit full_filesystem interrupted_report concurrent_reports output_destinations planted_links huge_command_line"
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

  # The block cannot be shown, so one line on standard error names the
  # failure (nothing when standard error fails too).
  local rows=(
    # row                        redirections                    standard error
    "console_on_full_disk        >/dev/full                      No space left on device"
    "console_closed              >&-                             Bad file descriptor"
    "console_pipe_without_reader >&$pipe_write                   Broken pipe"
    "console_and_errors_full     >/dev/full_2>/dev/full          -"
  )
  local line name redirect reason expected
  for line in "${rows[@]}"; do
    read -r name redirect reason <<<"$line"
    new_row "$name"
    redirect=${redirect//_/ }
    [[ "$redirect" == *"2>"* ]] || redirect+=" 2>\"\$dir/.stderr\""
    (cd "$dir" && printf 'nine.dat\nnine.rep\n' | eval "timeout 60 \"\$kav\" $redirect")
    expect_status $? 1
    expect_absent "$dir/nine.rep"
    expected=""
    [ "$reason" != - ] && expected="kav: cannot write standard output: $reason"
    [ "$(cat "$dir/.stderr" 2>/dev/null)" = "$expected" ] || fail "standard error: '$(cat "$dir/.stderr")'"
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
  local line name series report message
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
    # The message is cut to 78 characters, as a long absolute path makes it.
    message="Protected file error in file $report"
    expect_block "$dir/.console" "$BOTH_PROMPTS" "${message:0:78}" 1035 000B
    expect_same "$dir/nine.dat" "$nine"
  done
}

# ---------------------------------------------------------------------------
# Output files replaced whole or not at all. These rows share helpers:
# an existing report of known bytes, and the folder's names before and after.

# old_report FILE: an existing report whose bytes the run must keep.
old_report() {
  printf 'old report, line %d\r\n' $(seq 1 40) >"$1"
  cp "$1" "$work/$row.orig"
}

# The names in a folder, the run's own console files left out.
names_in() {
  ls -A "$1" | grep -v -x -e .console -e .stderr
}

# expect_names DIR NAMES: the folder holds exactly these names (no temporary
# file left behind).
expect_names() {
  local found
  found=$(names_in "$1" | tr '\n' ' ')
  [ "$found" = "$2 " ] || fail "names in the folder: '$found', expected '$2 '"
}

# A limit on the size of files: writing the report beyond it fails with the
# host's error (no full disk), and the run ends with its block, not killed by
# the signal that the limit raises; an existing report stays as it was.
case_file_size_limit() {
  # The console goes through a pipe: a file would meet the limit as well.
  local rows=(
    # row                     existing report
    "report_beyond_the_limit  no"
    "existing_report_kept     yes"
  )
  local line name existing
  for line in "${rows[@]}"; do
    read -r name existing <<<"$line"
    new_row "$name"
    [ "$existing" = yes ] && old_report "$dir/nine.rep"
    (cd "$dir" && ulimit -f 1 && printf 'nine.dat\nnine.rep\n' | timeout 60 "$kav" 2>/dev/null) | cat >"$dir/.console"
    expect_status "${PIPESTATUS[0]}" 1
    expect_block "$dir/.console" "$BOTH_PROMPTS" "File system error in file nine.rep" 1030 0004
    if [ "$existing" = yes ]; then
      expect_same "$dir/nine.rep" "$work/$row.orig"
      expect_names "$dir" "nine.dat nine.rep"
    else
      expect_names "$dir" "nine.dat"
    fi
  done
}

# A full disk: a small filesystem of its own (tmpfs, in a private mount
# namespace so that nothing stays mounted), filled up after the old report
# was written.
case_full_filesystem() {
  local unshare=(unshare --mount --propagation private)
  [ "$(id -u)" = 0 ] || unshare+=(--map-root-user)
  if ! "${unshare[@]}" sh -c "mount -t tmpfs -o size=64k tmpfs '$work'" 2>/dev/null; then
    echo "SKIP: cannot mount a small tmpfs in a private mount namespace (needs root or user namespaces)"
    exit $SKIP
  fi
  new_row existing_report_kept
  mkdir "$dir/small"
  # Inside the namespace: mount, set up, fill, run; the results are copied
  # out to the row's folder, which the mount does not cover.
  "${unshare[@]}" bash -c '
    small=$1 nine=$2 kav=$3 out=$4
    mount -t tmpfs -o size=64k tmpfs "$small" || exit 3
    cp "$nine" "$small/nine.dat"
    printf "old report, line %d\r\n" $(seq 1 40) >"$small/nine.rep"
    cp "$small/nine.rep" "$out/orig"
    dd if=/dev/zero of="$small/filler" bs=1024 2>/dev/null
    (cd "$small" && printf "nine.dat\nnine.rep\n" | timeout 60 "$kav" >"$out/.console" 2>"$out/.stderr")
    echo $? >"$out/status"
    cp "$small/nine.rep" "$out/after"
    ls -A "$small" >"$out/names"
  ' _ "$dir/small" "$nine" "$kav" "$dir"
  expect_status "$(cat "$dir/status")" 1
  expect_block "$dir/.console" "$BOTH_PROMPTS" "Device full error in file nine.rep" 1028 0008
  expect_same "$dir/after" "$dir/orig"
  [ "$(tr '\n' ' ' <"$dir/names")" = "filler nine.dat nine.rep " ] || fail "names left: $(cat "$dir/names")"
}

# SIGTERM, SIGINT or SIGHUP while the report is being written: the helper
# preloaded from $KAV_STOP_AT_FSYNC stops the program once the new report is
# in its temporary file; the signal is sent then, and the program let go on.
# The old report stays, the temporary file is gone, and the program ends by
# the signal, as it would have without a temporary file. A preloaded helper
# reaches only a program on the shared runtimes: $KAV_SHARED_RUNTIME, where
# kav itself is linked statically.
case_interrupted_report() {
  local kav=${KAV_SHARED_RUNTIME:-$kav}
  if [ ! -f "${KAV_STOP_AT_FSYNC:-}" ]; then
    echo "SKIP: KAV_STOP_AT_FSYNC names no helper library (the test build makes one)"
    exit $SKIP
  fi
  if ! env --default-signal=INT true 2>/dev/null; then
    echo "SKIP: env --default-signal (coreutils 8.31) is needed: a run in the background starts with SIGINT ignored"
    exit $SKIP
  fi
  local rows=(
    # row     signal
    "sigterm  TERM"
    "sigint   INT"
    "sighup   HUP"
  )
  local line name signal pid state tries during
  for line in "${rows[@]}"; do
    read -r name signal <<<"$line"
    new_row "$name"
    old_report "$dir/nine.rep"
    printf 'nine.dat\nnine.rep\n' >"$work/$row.replies"
    # A run in the background starts with SIGINT ignored; it is given back
    # its default, as in a foreground run.
    (cd "$dir" && exec env --default-signal=INT LD_PRELOAD="$KAV_STOP_AT_FSYNC" \
      ASAN_OPTIONS=verify_asan_link_order=0 "$kav" <"$work/$row.replies" >"$dir/.console" 2>"$dir/.stderr") &
    pid=$!
    state=""
    for ((tries = 0; tries < 600; tries++)); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
      [ "$state" = T ] && break
      sleep 0.05
    done
    if [ "$state" != T ]; then
      fail "the program never stopped at the flush"
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      continue
    fi
    during=$(names_in "$dir" | tr '\n' ' ')
    [[ "$during" == *".nine.rep.kav-tmp"* ]] || fail "no temporary file while writing: $during"
    kill -"$signal" "$pid"
    kill -CONT "$pid"
    wait "$pid"
    expect_status $? $((128 + $(kill -l "$signal")))
    expect_same "$dir/nine.rep" "$work/$row.orig"
    expect_names "$dir" "nine.dat nine.rep"
  done
}

# Many pairs of runs writing one report name at once: every result is one of
# the two whole reports.
case_concurrent_reports() {
  new_row one_name_two_writers
  cp "$repo/examples/noisy_dip_512.dat" "$dir/big.dat"
  (cd "$dir" && printf 'nine.dat\nnine.expected\n' | "$kav" >/dev/null &&
    printf 'big.dat\nbig.expected\n' | "$kav" >/dev/null) || fail "the reference runs failed"
  local pair first second mixed=0
  for ((pair = 1; pair <= 100; pair++)); do
    (cd "$dir" && printf 'nine.dat\nr.rep\n' | "$kav" >/dev/null) &
    first=$!
    (cd "$dir" && printf 'big.dat\nr.rep\n' | "$kav" >/dev/null) &
    second=$!
    wait "$first" || fail "pair $pair: the first run failed"
    wait "$second" || fail "pair $pair: the second run failed"
    cmp -s "$dir/r.rep" "$dir/nine.expected" || cmp -s "$dir/r.rep" "$dir/big.expected" || mixed=$((mixed + 1))
  done
  [ $mixed = 0 ] || fail "$mixed of 100 pairs left a report that is neither whole report"
  expect_names "$dir" "big.dat big.expected nine.dat nine.expected r.rep"
}

# Where an output's name leads, for kav's report and kav-plot's picture
# alike: a link to a file (the file replaced, the link kept), a file whose
# mode is kept, a dangling link (refused), devices and a FIFO (written in
# place, never replaced by a file).
#   write_output PROGRAM DIR NAME: runs kav with the report NAME, or kav-plot
#   with the picture NAME, on nine.dat in DIR; sets status.
write_output() {
  local program=$1 in_dir=$2 name=$3
  case $program in
    kav) (cd "$in_dir" && printf 'nine.dat\n%s\n' "$name" | timeout 60 "$kav" >"$dir/.console" 2>"$dir/.stderr") ;;
    kav-plot) (cd "$in_dir" && timeout 60 "$kav_plot" nine.dat "$name" >"$dir/.console" 2>"$dir/.stderr") ;;
  esac
  status=$?
}

# expect_refused NAME MESSAGE CODE STATUS: the run's failure block, for
# either program.
expect_refused() {
  expect_status "$status" 1
  grep -q -F -x "$(printf '? Error: %s\r' "$1")" "$dir/.console" || fail "no block '$1': $(cat -A "$dir/.console")"
  grep -q -F -x "$(printf '  Error Code%5d, Status  %s\r' "$2" "$3")" "$dir/.console" || fail "code line differs"
}

# expect_device_outcome DEVICE NAME: a null device takes the output, a full
# one fails as a full disk, naming the output as given.
expect_device_outcome() {
  if [ "$1" = /dev/full ]; then
    expect_refused "Device full error in file $2" 1028 0008
  else
    expect_status "$status" 0
  fi
}

expect_mode() {
  [ "$(stat -c %a "$1")" = "$2" ] || fail "$1 has mode $(stat -c %a "$1"), expected $2"
}

case_output_destinations() {
  kav_plot=${KAV_PLOT:-$(dirname "$kav")/kav-plot}
  local programs=(kav)
  if [ -x "$kav_plot" ]; then programs+=(kav-plot); else echo "note: kav-plot not found, its rows not run"; fi
  local program
  for program in "${programs[@]}"; do
    new_row "$program.link_to_a_file"
    mkdir "$dir/d"
    old_report "$dir/d/target.out"
    chmod 600 "$dir/d/target.out"
    ln -s d/target.out "$dir/link.out"
    write_output "$program" "$dir" link.out
    expect_status "$status" 0
    [ "$(readlink "$dir/link.out")" = d/target.out ] || fail "the link was not kept"
    cmp -s "$dir/d/target.out" "$work/$row.orig" && fail "the link's file was not replaced"
    expect_mode "$dir/d/target.out" 600
    expect_names "$dir/d" "target.out"

    new_row "$program.mode_kept"
    old_report "$dir/own.out"
    chmod 640 "$dir/own.out"
    write_output "$program" "$dir" own.out
    expect_status "$status" 0
    cmp -s "$dir/own.out" "$work/$row.orig" && fail "the file was not replaced"
    expect_mode "$dir/own.out" 640

    new_row "$program.dangling_link"
    ln -s missing.out "$dir/dangling.out"
    write_output "$program" "$dir" dangling.out
    expect_refused "Protected file error in file dangling.out" 1035 000B
    expect_names "$dir" "dangling.out nine.dat"

    # Devices: private copies of the null and full devices first, so that
    # a program that would replace a device by a file never reaches the
    # machine's own /dev/null and /dev/full. (Without the right to make
    # device nodes, the user cannot replace those either.)
    local device kind copy_kept=yes
    for device in /dev/null /dev/full; do
      new_row "$program.private_copy_of_${device#/dev/}"
      if ! mknod "$dir/device.out" c 1 "$([ "$device" = /dev/null ] && echo 3 || echo 7)" 2>/dev/null; then
        echo "note [$row]: not run, mknod is not permitted here"
        continue
      fi
      write_output "$program" "$dir" device.out
      expect_device_outcome "$device" device.out
      [ -c "$dir/device.out" ] || { fail "the device node was replaced by a file"; copy_kept=no; }
      expect_names "$dir" "device.out nine.dat"
    done
    for device in /dev/null /dev/full; do
      new_row "$program.${device#/dev/}"
      if [ "$copy_kept" = no ]; then
        fail "not run: a private device was replaced, $device would be too"
        continue
      fi
      write_output "$program" "$dir" "$device"
      expect_device_outcome "$device" "$device"
      [ -c "$device" ] || fail "$device is no longer a character device"
    done

    new_row "$program.fifo"
    mkfifo "$dir/pipe.out"
    timeout 60 cat "$dir/pipe.out" >"$work/$row.read" &
    local reader=$!
    write_output "$program" "$dir" pipe.out
    wait "$reader"
    expect_status "$status" 0
    [ -p "$dir/pipe.out" ] || fail "the FIFO was replaced"
    [ -s "$work/$row.read" ] || fail "nothing came through the FIFO"
    expect_names "$dir" "nine.dat pipe.out"
  done
}

# Links in a world-writable sticky directory (as /tmp is): one that another
# user planted is not followed; one of the user running the program or of
# the directory's owner is. Another user is needed, so these run as root and
# as nobody.
case_planted_links() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIP: needs root to act as two users"
    exit $SKIP
  fi
  local as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  if ! "${as_nobody[@]}" true 2>/dev/null; then
    echo "SKIP: cannot run as nobody with setpriv (util-linux)"
    exit $SKIP
  fi
  kav_plot=${KAV_PLOT:-$(dirname "$kav")/kav-plot}
  # The programs and the folders must be reachable by nobody.
  cp "$kav" "$work/kav"
  [ -x "$kav_plot" ] && cp "$kav_plot" "$work/kav-plot"
  kav="$work/kav"
  kav_plot="$work/kav-plot"
  chmod 755 "$work"
  if ! "${as_nobody[@]}" test -x "$kav"; then
    echo "SKIP: the user nobody cannot reach $work"
    exit $SKIP
  fi
  local programs=(kav)
  [ -x "$kav_plot" ] && programs+=(kav-plot)

  local rows=(
    # row                 link owner  runs as  outcome
    "planted_by_another   nobody      root     refused"
    "own_link             root        root     followed"
    "directory_owners     root        nobody   followed"
  )
  local program line name owner runner outcome prefix
  for program in "${programs[@]}"; do
    for line in "${rows[@]}"; do
      read -r name owner runner outcome <<<"$line"
      new_row "$program.$name"
      chmod 755 "$dir"
      mkdir -m 1777 "$dir/shared"
      mkdir "$dir/private"
      old_report "$dir/private/target.out"
      [ "$runner" = nobody ] && chown -R nobody:nogroup "$dir/private" && chmod 666 "$dir/private/target.out"
      prefix=()
      [ "$owner" = nobody ] && prefix=("${as_nobody[@]}")
      "${prefix[@]}" ln -s ../private/target.out "$dir/shared/r.out"
      prefix=()
      [ "$runner" = nobody ] && prefix=("${as_nobody[@]}")
      case $program in
        kav) (cd "$dir" && printf 'nine.dat\nshared/r.out\n' | "${prefix[@]}" timeout 60 "$kav" >"$dir/.console" 2>&1) ;;
        kav-plot) (cd "$dir" && "${prefix[@]}" timeout 60 "$kav_plot" nine.dat shared/r.out >"$dir/.console" 2>&1) ;;
      esac
      status=$?
      if [ "$outcome" = refused ]; then
        expect_refused "Protected file error in file shared/r.out" 1035 000B
        expect_same "$dir/private/target.out" "$work/$row.orig"
      else
        expect_status "$status" 0
        cmp -s "$dir/private/target.out" "$work/$row.orig" && fail "the link's file was not replaced"
      fi
      [ -L "$dir/shared/r.out" ] || fail "the link is gone"
      expect_names "$dir/shared" "r.out"
      expect_names "$dir/private" "target.out"
    done
  done
}

# ---------------------------------------------------------------------------
# A command line far longer than the 80 characters the dialog can use: the
# program keeps no more of it than that, so the arguments cost it no memory
# beyond their own bytes, which the system puts on its stack. Under the
# smallest address-space limit at which a run without arguments completes,
# plus 1 MiB (twice the arguments' size), a run with five arguments of
# 100,000 characters completes too, with its report and nothing on standard
# error (joined into one string, they once ended it with std::bad_alloc).
case_huge_command_line() {
  if ! command -v prlimit >/dev/null; then
    echo "SKIP: prlimit (util-linux) is needed to limit the address space"
    exit $SKIP
  fi
  new_row five_arguments_of_100000_characters
  local limit found=""
  for ((limit = 1 << 20; limit <= 64 << 20; limit += 128 << 10)); do
    if (cd "$dir" && printf 'nine.dat\nnine.rep\n' | prlimit --as=$limit "$kav" >/dev/null 2>&1); then
      found=$limit
      break
    fi
  done
  if [ -z "$found" ]; then
    # A sanitizer reserves its shadow memory: no such limit lets it run.
    echo "SKIP: the program does not run under an address-space limit of 64 MiB (a sanitizer build)"
    exit $SKIP
  fi
  rm -f "$dir/nine.rep"
  local big
  big=$(head -c 100000 /dev/zero | tr '\0' a)
  limit=$((found + (1 << 20)))
  (cd "$dir" && printf 'nine.dat\nnine.rep\n' |
    prlimit --as=$limit "$kav" "$big" "$big" "$big" "$big" "$big" >"$dir/.console" 2>"$dir/.stderr")
  expect_status $? 0
  [ -s "$dir/.stderr" ] && fail "standard error under a limit of $limit bytes: $(head -c 200 "$dir/.stderr")"
  [ -f "$dir/nine.rep" ] || fail "no report under a limit of $limit bytes"
}

case " $CASES " in
  *" $case_name "*) "case_$case_name" ;;
  *)
    echo "unknown case $case_name; cases: $CASES" >&2
    exit 2
    ;;
esac
exit $failed
