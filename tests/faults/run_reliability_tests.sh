#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Attacks and interruptions that all four programs meet: links, FIFOs,
# devices and files planted by another user anywhere on an output's path,
# every signal that ends a process, temporaries left by a killed process,
# names and cells that would drive a terminal, streams and disks that fail,
# and the rows and series of a batch. Another user is played by nobody
# (setpriv); devices are private nodes made in the scratch folder.
#
# Usage: run_reliability_tests.sh BUILD_DIR CASE   run one case (0 pass, 1 fail, 77 skipped)
#        run_reliability_tests.sh --list           the names of the cases
set -u

readonly CASES="planted_paths descriptor_links widened_signals stale_temporaries every_call_fails output_is_standard_output import_messages import_file_size_limit batch_series_kept batch_interrupted_rows batch_flush_failure batch_long_line batch_piped_lists batch_list_limits batch_own_files memory_limits batch_thread_limits batch_signal_at_the_end batch_one_folder"
readonly SKIP=77

if [ "${1:-}" = --list ]; then
  echo "$CASES"
  exit 0
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR CASE | --list" >&2
  exit 2
fi
build=$(realpath "$1")
case_name=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
nine="$repo/examples/nine_pairs.dat"

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failed=0
row=""

fail() {
  echo "FAIL [$row]: $*"
  failed=1
}

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# Cases that play another user need root, setpriv and the programs where
# nobody can run them.
need_two_users() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIP: needs root to act as two users"
    exit $SKIP
  fi
  if ! "${as_nobody[@]}" true 2>/dev/null; then
    echo "SKIP: cannot run as nobody with setpriv (util-linux)"
    exit $SKIP
  fi
  local program
  for program in kav kav-plot kav-import kav-batch; do cp "$build/$program" "$work/$program"; done
  build=$work
  if ! "${as_nobody[@]}" test -x "$work/kav"; then
    echo "SKIP: the user nobody cannot reach $work"
    exit $SKIP
  fi
}

# A file's bytes, its owner and mode, for "left as it was".
fingerprint() {
  [ -e "$1" ] || [ -L "$1" ] || { echo missing; return; }
  LC_ALL=C stat -c '%U %a %F' "$1"  # %F is in the caller's language otherwise
  [ -f "$1" ] && sha1sum <"$1"
}

# write_with PROGRAM SERIES OUTPUT: writes OUTPUT from SERIES with PROGRAM
# (kav-batch writes OUTPUT's folder's nine.rep), run by the command prefix
# in the array runner (empty: the user running the tests); sets status and
# out (the console and the messages).
runner=()
write_with() {
  local program=$1 series=$2 output=$3
  local run=("${runner[@]}" timeout -k 5 20)
  case $program in
    kav) out=$(printf '%s\n%s\n' "$series" "$output" | "${run[@]}" "$build/kav" 2>&1) ;;
    kav-plot) out=$("${run[@]}" "$build/kav-plot" "$series" "$output" 2>&1) ;;
    kav-import) out=$("${run[@]}" "$build/kav-import" "$series" "$output" 2>&1) ;;
    kav-batch) out=$("${run[@]}" "$build/kav-batch" --reports "$(dirname "$output")" "$series" 2>&1) ;;
  esac
  status=$?
}

expect_protected() {
  [ "$status" = 1 ] || fail "exit status $status, expected 1: $out"
  [[ "$out" == *"Protected file error"*"1035"* ]] || fail "not refused as a protected file: $out"
}

# ---------------------------------------------------------------------------
# Planted on the way: a link to a folder, a FIFO, a device and a regular file
# that nobody put into a world-writable sticky folder, or a link and a file
# that nobody put as a member of its group into a group-writable one (mode
# 1770), are refused as "Protected file" by every program; the same things of
# root's own, or of the folder's owner, or outside a sticky folder, are used.
case_planted_paths() {
  need_two_users
  cd "$work" || exit 1
  cp "$nine" nine.dat
  printf 't,x\n1,5\n2,3\n3,1\n4,3\n5,5\n' >table.csv
  mkdir -m 700 private
  mkdir -m 1777 sticky
  mkdir -m 1777 sticky_of_nobody
  chown nobody:nogroup sticky_of_nobody
  mkdir -m 777 open
  mkdir -m 1770 group_sticky
  chgrp nogroup group_sticky
  "${as_nobody[@]}" ln -s ../private sticky/d            # a planted link to root's folder
  ln -s ../private sticky/own_d                          # root's own link
  "${as_nobody[@]}" mkfifo sticky/fifo                   # a FIFO that no one reads
  mknod sticky/device c 1 3 && chown nobody:nogroup sticky/device  # a private null device
  "${as_nobody[@]}" sh -c 'printf planted >sticky/file && chmod 666 sticky/file'
  "${as_nobody[@]}" sh -c 'printf nobodys >sticky_of_nobody/file && chmod 666 sticky_of_nobody/file'
  "${as_nobody[@]}" sh -c 'printf open >open/file && chmod 666 open/file'
  "${as_nobody[@]}" ln -s ../private group_sticky/d      # planted by a member of the group
  ln -s ../private group_sticky/own_d
  "${as_nobody[@]}" sh -c 'printf planted >group_sticky/file && chmod 666 group_sticky/file'
  "${as_nobody[@]}" mkfifo open/fifo
  local program output before rows line outcome
  rows=(
    # output (kav-batch writes nine.rep in its folder)   outcome
    "sticky/d/nine.rep                                    refused"
    "sticky/fifo                                          refused"
    "sticky/device                                        refused"
    "sticky/file                                          refused"
    "sticky/own_d/nine.rep                                written"
    "sticky_of_nobody/file                                written"
    "open/file                                            written"
    "group_sticky/d/nine.rep                              refused"
    "group_sticky/file                                    refused"
    "group_sticky/own_d/nine.rep                          written"
  )
  for program in kav kav-plot kav-import kav-batch; do
    for line in "${rows[@]}"; do
      read -r output outcome <<<"$line"
      [ "$program" = kav-batch ] && [[ "$output" != */nine.rep ]] && continue
      row="$program $output"
      printf 'secret\n' >private/nine.rep
      chmod 600 private/nine.rep
      before=$(fingerprint "$output")
      local series=nine.dat
      [ "$program" = kav-import ] && series=table.csv
      write_with "$program" "$series" "$output"
      if [ "$outcome" = refused ]; then
        if [ "$program" = kav-batch ]; then
          [[ "$out" == *"1035 Protected file error in file"* ]] || fail "row not refused: $out"
        else
          expect_protected
        fi
        [ "$(fingerprint "$output")" = "$before" ] || fail "changed: $(fingerprint "$output")"
        [ "$(fingerprint private/nine.rep)" = "$(printf 'root 600 regular file\n'; printf 'secret\n' | sha1sum)" ] ||
          fail "root's private file changed"
      else
        [ "$status" = 0 ] || fail "exit status $status: $out"
        [ "$(fingerprint "$output")" != "$before" ] || fail "not written"
      fi
      [ -z "$(ls -A sticky sticky_of_nobody open group_sticky private | grep '\.kav-tmp-')" ] ||
        fail "a temporary file is left"
    done
  done
  # The victim an ordinary user too (daemon, a member of the group as nobody
  # is): the link nobody planted to daemon's private folder is refused.
  local as_daemon=(setpriv --reuid=daemon --regid=daemon --groups=nogroup)
  if "${as_daemon[@]}" true 2>/dev/null; then
    mkdir -m 700 daemon_private
    printf 'secret\n' >daemon_private/nine.rep
    chmod 600 daemon_private/nine.rep
    chown -R daemon:daemon daemon_private
    "${as_nobody[@]}" ln -s ../daemon_private group_sticky/daemon_d
    runner=("${as_daemon[@]}")
    for program in kav kav-plot kav-import kav-batch; do
      row="$program run by daemon, group_sticky/daemon_d/nine.rep"
      local series=nine.dat
      [ "$program" = kav-import ] && series=table.csv
      write_with "$program" "$series" group_sticky/daemon_d/nine.rep
      if [ "$program" = kav-batch ]; then
        [[ "$out" == *"1035 Protected file error in file"* ]] || fail "row not refused: $out"
      else
        expect_protected
      fi
      [ "$(cat daemon_private/nine.rep)" = secret ] || fail "daemon's private file changed"
    done
    runner=()
  else
    echo "(setpriv cannot run as daemon: the rows with an ordinary victim are not run)"
  fi
  # Everywhere else a FIFO is written in place: a reader takes the report.
  row="FIFO outside a sticky folder"
  timeout 20 cat open/fifo >fifo.out &
  write_with kav nine.dat open/fifo
  wait
  [ "$status" = 0 ] && [ -s fifo.out ] || fail "status $status, $(wc -c <fifo.out) bytes read"
}

# ---------------------------------------------------------------------------
# /dev/stdout leads to a link of /proc (fd/1) whose text, for a pipe, is no
# path ("pipe:[1234]"): the output goes into the pipe, in place.
case_descriptor_links() {
  cd "$work" || exit 1
  cp "$nine" nine.dat
  local program
  for program in kav kav-plot; do
    row="$program into a pipe"
    case $program in
      kav) out=$(printf 'nine.dat\n/dev/stdout\n' | "$build/kav" 2>&1 | cat) ;;
      kav-plot) out=$("$build/kav-plot" nine.dat /dev/stdout 2>&1 | cat) ;;
    esac
    [[ "$out" == *"Protected file"* ]] && fail "refused: $out"
    case $program in
      kav) [[ "$out" == *"K. A. V."* ]] || fail "no report in the pipe" ;;
      kav-plot) [[ "$out" == *"<svg"* ]] || fail "no picture in the pipe" ;;
    esac
  done
  row="kav-import into a pipe"
  printf 't,x\n1,5\n2,3\n3,1\n' >t.csv
  out=$("$build/kav-import" t.csv /dev/stdout 2>/dev/null | cat)
  [ "$out" = $'1 5\r\n2 3\r\n3 1\r' ] || fail "not the series alone in the pipe: $(printf '%s' "$out" | cat -A)"
  [ -z "$(ls -A | grep '\.kav-tmp-')" ] || fail "a temporary file is left"
}

# ---------------------------------------------------------------------------
# An output that is standard output (a pipe named /dev/stdout, /dev/fd/1 or
# /proc/self/fd/1, or a file named as the one standard output goes to)
# holds the picture or series alone: kav-plot and kav-import say what they
# did on standard error.
case_output_is_standard_output() {
  cd "$work" || exit 1
  # into_standard_output NAME PROGRAM INPUT EXTENSION: kav-PROGRAM writes
  # INPUT to NAME, standard output going to a pipe, or for NAME "same" to the
  # file same.EXTENSION that the program is told to write; what came out is
  # left in PROGRAM.out, its standard error in PROGRAM.err, its exit status
  # in $status.
  into_standard_output() {
    if [ "$1" = same ]; then
      "$build/kav-$2" "$3" "same.$4" >"same.$4" 2>"$2.err"
      status=$?
      cp "same.$4" "$2.out"
    else
      "$build/kav-$2" "$3" "$1" 2>"$2.err" | cat >"$2.out"
      status=${PIPESTATUS[0]}
    fi
  }
  cp "$nine" nine.dat
  printf 't,x\n1,5\n2,3\n3,1\n' >t.csv
  local name
  for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 same; do
    row="kav-plot $name"
    into_standard_output "$name" plot nine.dat svg
    [ "$status" = 0 ] || fail "exit status $status: $(cat plot.err)"
    if command -v xmllint >/dev/null; then
      xmllint --noout plot.out 2>/dev/null || fail "not an SVG document alone: $(tail -c 80 plot.out)"
    fi
    [ "$(tail -n 1 plot.out)" = "</svg>" ] || fail "ends with: $(tail -n 1 plot.out | cat -A)"
    grep -q '^Picture written to ' plot.err || fail "no message on standard error: $(cat plot.err)"
    row="kav-import $name"
    into_standard_output "$name" import t.csv dat
    [ "$status" = 0 ] || fail "exit status $status: $(cat import.err)"
    [ "$(cat import.out)" = "$(printf '1 5\r\n2 3\r\n3 1\r')" ] || fail "not the series alone: $(cat -A import.out)"
    grep -q '^t.csv: 3 rows' import.err || fail "no message on standard error: $(cat import.err)"
  done
  # A failed analysis too: its picture alone in the pipe, its block and the
  # line after it on standard error.
  row="kav-plot /dev/stdout, too few pairs"
  printf '1 2\r\n2 1\r\n' >two.dat
  "$build/kav-plot" two.dat /dev/stdout 2>plot.err | cat >plot.out
  status=${PIPESTATUS[0]}
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [ "$(tail -n 1 plot.out)" = "</svg>" ] || fail "ends with: $(tail -n 1 plot.out | cat -A)"
  grep -q '^? Error' plot.out && fail "the block is in the picture's pipe"
  grep -q '^? Error: Too few data points' plot.err || fail "no block on standard error: $(cat plot.err)"
  grep -q '^Picture written to /dev/stdout' plot.err || fail "no message on standard error: $(cat plot.err)"
  # Any other output leaves standard output to the messages.
  row="a file of its own"
  out=$("$build/kav-plot" nine.dat own.svg 2>/dev/null)
  [ "$out" = "$(printf 'Picture written to own.svg\r')" ] || fail "kav-plot: $out"
  out=$("$build/kav-import" t.csv own.dat 2>/dev/null)
  [[ "$out" == "t.csv: 3 rows"* ]] || fail "kav-import: $out"
}

# ---------------------------------------------------------------------------
# Every signal whose default ends the process removes the temporary report:
# the run is stopped at the moment its report is flushed, the signal sent,
# and the run let go on. SIGPIPE, which kav ignores (a closed console must be
# a message, not a death), lets the run end normally.
case_widened_signals() {
  local stop=${KAV_STOP_AT_FSYNC:-}
  local kav=$build/kav_shared_runtime
  if [ ! -f "$stop" ] || [ ! -x "$kav" ]; then
    echo "SKIP: KAV_STOP_AT_FSYNC names no helper library, or $kav is missing"
    exit $SKIP
  fi
  local signal pid state tries dir expected
  for signal in QUIT USR1 USR2 ALRM XCPU VTALRM PROF PWR RTMIN RTMIN+3 RTMAX PIPE; do
    row=$signal
    dir="$work/$signal"
    mkdir "$dir"
    cp "$nine" "$dir/nine.dat"
    printf 'old report\r\n' >"$dir/nine.rep"
    printf 'nine.dat\nnine.rep\n' >"$work/$signal.replies"
    (cd "$dir" && exec env LD_PRELOAD="$stop" ASAN_OPTIONS=verify_asan_link_order=0 "$kav" \
      <"$work/$signal.replies" >/dev/null 2>&1) &
    pid=$!
    state=""
    for ((tries = 0; tries < 600; tries++)); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
      [ "$state" = T ] && break
      sleep 0.05
    done
    if [ "$state" != T ]; then
      fail "the run never stopped at the flush"
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      continue
    fi
    ls -A "$dir" | grep -q '^\.nine\.rep\.kav-tmp-' || fail "no temporary while writing: $(ls -A "$dir")"
    kill -"$signal" "$pid"
    kill -CONT "$pid"
    wait "$pid"
    status=$?
    if [ "$signal" = PIPE ]; then
      [ "$status" = 0 ] || fail "exit status $status, expected 0"
      grep -q 'old report' "$dir/nine.rep" && fail "the report was not written"
    else
      expected=$((128 + $(kill -l "$signal")))
      [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
      grep -q 'old report' "$dir/nine.rep" || fail "the old report was not kept"
    fi
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "nine.dat nine.rep " ] || fail "left: $(ls -A "$dir" | tr '\n' ' ')"
  done
  # SIGKILL cannot be caught: its temporary stays, and the next run into the
  # folder removes it once it is an hour old.
  row=KILL
  dir="$work/KILL"
  mkdir "$dir"
  cp "$nine" "$dir/nine.dat"
  printf 'nine.dat\nnine.rep\n' >"$work/KILL.replies"
  (cd "$dir" && exec env LD_PRELOAD="$stop" ASAN_OPTIONS=verify_asan_link_order=0 "$kav" \
    <"$work/KILL.replies" >/dev/null 2>&1) &
  pid=$!
  for ((tries = 0; tries < 600; tries++)); do
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ] && break
    sleep 0.05
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  ls -A "$dir" | grep -q '^\.nine\.rep\.kav-tmp-' || fail "no temporary after SIGKILL: $(ls -A "$dir" | tr '\n' ' ')"
  # The sweep takes temporaries unwritten for an hour: this one is made as old.
  touch -d '2 hours ago' "$dir"/.nine.rep.kav-tmp-*
  (cd "$dir" && printf 'nine.dat\nother.rep\n' | "$build/kav" >/dev/null 2>&1) || fail "the next run failed"
  [ "$(ls -A "$dir" | tr '\n' ' ')" = "nine.dat other.rep " ] || fail "left: $(ls -A "$dir" | tr '\n' ' ')"
}

# ---------------------------------------------------------------------------
# Temporaries that a killed process left: the next program that writes into
# the folder removes those of processes that no longer run once they have
# not been written for an hour (65 minutes here), and keeps the rest: a
# younger one (55 minutes: a writer of another PID namespace, whose process
# id names no process here, or a file of the user's own named like one),
# those of a running process or of another user, and every name that is not
# exactly a temporary's.
case_stale_temporaries() {
  cd "$work" || exit 1
  cp "$nine" nine.dat
  sh -c 'exit 0' &
  local gone=$!
  wait "$gone"
  local alive=$$
  # The longest name a temporary keeps of its file's (200 bytes), and one more.
  local longest_name long_name
  longest_name=$(printf 'n%.0s' $(seq 1 200))
  long_name=${longest_name}n
  local program line name age outcome
  local rows=(
    # name                                age (minutes)  outcome
    ".nine.rep.kav-tmp-$gone-abcDEF           65             removed"
    ".other.svg.kav-tmp-$gone-123456          65             removed"
    ".nine.rep.kav-tmp-$gone-abcDEG           55             kept"
    ".thesis.kav-tmp-$gone-backup             0              kept"
    ".thesis.tmp-$gone-backup                 65             kept"
    ".nine.rep.kav-tmp-$alive-abcDEF          65             kept"
    ".nine.rep.tmpx-$gone-abcDEF          65             kept"
    ".nine.rep.kav-tmp-$gone-abcDE            65             kept"
    ".nine.rep.kav-tmp-0$gone-abcDEF          65             kept"
    ".nine.rep.kav-tmp-99999999-abcDEF        65             kept"
    ".$longest_name.kav-tmp-$gone-abcDEF      65             removed"
    ".$long_name.kav-tmp-$gone-abcDEF         65             kept"
  )
  local another_user=no
  [ "$(id -u)" = 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null && another_user=yes
  for program in kav kav-plot kav-import kav-batch; do
    rm -f .*tmp* ./*.rep ./*.svg ./*.out
    for line in "${rows[@]}"; do
      read -r name age outcome <<<"$line"
      printf x >"$name"
      touch -d "$age minutes ago" "$name"
    done
    if [ $another_user = yes ]; then
      printf x >".mine.kav-tmp-$gone-zzzzzz"
      touch -d "65 minutes ago" ".mine.kav-tmp-$gone-zzzzzz"
      chown nobody ".mine.kav-tmp-$gone-zzzzzz"         # another user's: kept
    fi
    row=$program
    case $program in
      kav) printf 'nine.dat\nnine.rep\n' | "$build/kav" >/dev/null ;;
      kav-plot) "$build/kav-plot" nine.dat nine.svg >/dev/null ;;
      kav-import) printf 't,x\n1,5\n2,3\n3,1\n' >t.csv && "$build/kav-import" t.csv nine.out >/dev/null 2>&1 ;;
      kav-batch) "$build/kav-batch" -q nine.dat >/dev/null ;;
    esac
    status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    for line in "${rows[@]}"; do
      read -r name age outcome <<<"$line"
      row="$program ${name:0:40} $age min"
      if [ "$outcome" = removed ]; then
        [ -e "$name" ] && fail "not removed"
      else
        [ -e "$name" ] || fail "removed"
      fi
    done
    row="$program another user's"
    [ $another_user = no ] || [ -e ".mine.kav-tmp-$gone-zzzzzz" ] || fail "removed"
  done
}

# ---------------------------------------------------------------------------
# Every system call of a run fails once (strace injects the error at each
# call in turn): kav, kav-plot and kav-import leave their output either as it
# was or whole and new, never torn, never another file in its place (such as
# the picture of a failure), and no temporary. A run that ends with status 0,
# or says it wrote the file, wrote it. EINTR from fsync, fchmod, renameat,
# fstatat and faccessat is resumed: that run succeeds.
case_every_call_fails() {
  if ! command -v strace >/dev/null || ! strace -o /dev/null -e inject=fsync:error=EINTR:when=1 true 2>/dev/null; then
    echo "SKIP: strace with fault injection is needed, Debian package strace"
    exit $SKIP
  fi
  cd "$work" || exit 1
  cp "$nine" n.dat
  printf 't,x\n1,5\n2,3\n3,1\n' >t.csv
  local watched=openat,read,write,fsync,fchmod,close,newfstatat,faccessat2,renameat,readlinkat,getdents64,unlinkat,fstatfs
  # run PROGRAM STRACE-ARGUMENTS...: one run writing out under strace (its
  # trace into calls.txt), its console in run.out.
  run() {
    local program=$1
    shift
    local traced=(env ASAN_OPTIONS=detect_leaks=0 strace -o calls.txt -qq "$@")
    case $program in
      kav) printf 'n.dat\nout\n' | "${traced[@]}" "$build/kav" ;;
      kav-plot) "${traced[@]}" "$build/kav-plot" n.dat out ;;
      kav-import) "${traced[@]}" "$build/kav-import" t.csv out ;;
    esac >run.out 2>&1
  }
  local program call ordinal error line runs=0 lost=0 content written
  for program in kav kav-plot kav-import; do
    rm -f out
    run "$program" -e trace=none
    mv out "reference.$program"
    printf 'OLD\n' >out
    run "$program" -e trace=none
    cmp -s out "reference.$program" || { fail "$program: the clean run did not replace the file"; continue; }
    # The calls of a clean run over an old file, in order.
    printf 'OLD\n' >out
    run "$program" -e trace=$watched
    cp calls.txt "calls.$program"
    for call in ${watched//,/ }; do
      ordinal=0
      while IFS= read -r line; do
        ordinal=$((ordinal + 1))
        for error in EIO EINTR ENOSPC; do
          [ $error = ENOSPC ] && [ "$call" != write ] && continue
          row="$program $call #$ordinal $error: ${line:0:60}"
          printf 'OLD\n' >out
          run "$program" -e trace=$call -e inject=$call:error=$error:when=$ordinal
          status=$?
          runs=$((runs + 1))
          if cmp -s out "reference.$program"; then
            content=new
          elif [ "$(cat out 2>/dev/null)" = OLD ]; then
            content=old
          else
            content=lost
            lost=$((lost + 1))
            fail "the file is neither the old nor the new one: $(head -c 80 out 2>&1 | tr '\n' ' ')"
          fi
          written=no
          case $program in
            kav-plot) grep -q '^Picture written to out' run.out && written=yes ;;
            kav-import) grep -q '→ out$' run.out && written=yes ;;
          esac
          [ "$status" -ge 128 ] && fail "ended by a signal ($status)"
          [ "$status" = 0 ] && [ $content != new ] && fail "status 0 without the new file"
          [ $written = yes ] && [ $content != new ] && fail "says it wrote the file, which is $content"
          if [ $error = EINTR ] && [[ " fsync fchmod renameat faccessat2 " == *" $call "* ||
            ($call = newfstatat && "$line" != *AT_EMPTY_PATH*) ]]; then
            [ "$status" = 0 ] && [ $content = new ] || fail "not resumed: status $status, the file $content: $(head -c 300 run.out)"
          fi
          [ -z "$(ls -A | grep '\.kav-tmp-')" ] || fail "a temporary is left"
          rm -f .*.kav-tmp-*
        done
      done < <(grep "^$call(" "calls.$program")
    done
  done
  echo "$runs runs, one fault injected in each, $lost files lost"
  [ $runs -gt 100 ] || fail "only $runs runs: the calls were not traced"
}

# ---------------------------------------------------------------------------
# kav-import's messages: names and header cells shown escaped (ESC, C1 and
# bidirectional controls), and exit status 1 when a message cannot be
# written (standard output closed or on a full device).
case_import_messages() {
  cd "$work" || exit 1
  # The override's UTF-8 bytes, written out: $'\u202e' needs a UTF-8 locale.
  local esc=$'\033' rlo=$'\342\200\256'
  local table="t${esc}]0;owned${rlo}.csv"
  printf 'time%s[2J,x%s\n1,5\n2,3\n3,1\n' "$esc" "$rlo" >"$table"
  row="names and cells escaped"
  out=$("$build/kav-import" "$table" "out${esc}[K.dat" 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "exit status $status: $out"
  [[ "$out" == *"$esc"* ]] && fail "an ESC byte reached the terminal: $(printf '%s' "$out" | cat -A)"
  [[ "$out" == *"$rlo"* ]] && fail "a right-to-left override reached the terminal: $(printf '%s' "$out" | cat -A)"
  [[ "$out" == *'t^[]0;owned\xE2\x80\xAE.csv: 3 rows'* ]] || fail "the table's name: $out"
  [[ "$out" == *'columns 1 (time^[[2J) and 2 (x\xE2\x80\xAE)'* ]] || fail "the header cells: $out"
  row="refusal escaped"
  printf 'a,b\n1,x%s\n' "$esc" >bad.csv
  out=$("$build/kav-import" bad.csv 2>&1)
  [[ "$out" == *"$esc"* ]] && fail "an ESC byte of a cell reached the terminal: $(printf '%s' "$out" | cat -A)"
  row="standard output closed"
  "$build/kav-import" "$table" closed.dat >&- 2>/dev/null
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  row="standard output full"
  if mknod full c 1 7 2>/dev/null; then
    out=$("$build/kav-import" "$table" full.dat 2>&1 >full)
    status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    [[ "$out" == *"cannot write standard output: No space left on device"* ]] || fail "no message: $out"
    out=$("$build/kav-import" --version >full 2>/dev/null)
    status=$?
    [ "$status" = 1 ] || fail "--version: exit status $status, expected 1"
  else
    echo "(a private full device cannot be made here: that row is not run)"
  fi
  row="a pipe nobody reads"
  # A pipe whose reader is gone before kav-import starts, whatever the timing
  # (| true may still read when the message comes on a loaded machine).
  local pipe_read pipe_write
  mkfifo pipe
  exec {pipe_read}<>pipe
  exec {pipe_write}>pipe
  exec {pipe_read}<&-
  "$build/kav-import" "$table" pipe.dat >&$pipe_write 2>/dev/null
  status=$?
  exec {pipe_write}>&-
  [ "$status" = 1 ] || fail "exit status $status, expected 1 (not a death by SIGPIPE)"
}

# ---------------------------------------------------------------------------
# A file-size limit: kav-import meets it with a message and exit status 1,
# not a death by SIGXFSZ, and leaves no temporary file.
case_import_file_size_limit() {
  cd "$work" || exit 1
  row="ulimit -f 1"
  { echo t,x; for i in $(seq 1 512); do echo "$i.000000001,$((i % 7)).000000001"; done; } >big.csv
  out=$(ulimit -f 1 && "$build/kav-import" big.csv big.dat 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [[ "$out" == *"cannot write big.dat"* ]] || fail "no message: $out"
  [ "$(ls -A | tr '\n' ' ')" = "big.csv " ] || fail "left: $(ls -A | tr '\n' ' ')"
}

# ---------------------------------------------------------------------------
# No series of a batch is replaced by another series' report: a.rep is a.dat's
# report name and a series of the batch itself, from the command line or a
# list on standard input, on one thread or several.
case_batch_series_kept() {
  cd "$work" || exit 1
  cp "$nine" a.dat
  cp "$nine" a.rep
  local jobs how
  for jobs in 1 4; do
    for how in arguments stdin; do
      row="-j$jobs $how"
      rm -f a.rep.rep
      if [ "$how" = arguments ]; then
        out=$("$build/kav-batch" -q -j$jobs a.dat a.rep)
      else
        out=$(printf 'a.dat\na.rep\n' | "$build/kav-batch" -q -j$jobs -)
      fi
      status=$?
      [ "$status" = 1 ] || fail "exit status $status, expected 1"
      cmp -s a.rep "$nine" || fail "the series a.rep was replaced"
      [[ "$out" == *$'a.dat\t1035 Protected file error in file a.rep'* ]] || fail "a.dat's row: $out"
      [[ "$out" == *$'a.rep\tok'* ]] || fail "a.rep's row: $out"
      [ -f a.rep.rep ] || fail "a.rep's own report is missing"
    done
  done
}

# ---------------------------------------------------------------------------
# Many reports of one batch into one folder: the folder is resolved once for
# all of them, and every report is still checked as the first one is. In a
# world-writable sticky folder: a report whose name is root's own link to
# another folder comes first (the folder kept for the next report is the
# sticky one, not the link's); then a new report; files, a FIFO, a device
# and a link that nobody planted there, refused; another new report; root's
# own link to a series of the batch, refused.
case_batch_one_folder() {
  need_two_users
  cd "$work" || exit 1
  local name jobs
  for name in f a b c d e g h; do cp "$nine" $name.dat; done
  mkdir -m 700 private
  mkdir -m 755 elsewhere
  for jobs in 1 4; do
    row="-j$jobs"
    rm -rf sticky elsewhere/*
    mkdir -m 1777 sticky
    printf 'secret\n' >private/e.rep
    printf 'old\n' >elsewhere/f.rep
    ln -s ../elsewhere/f.rep sticky/f.rep
    "${as_nobody[@]}" sh -c 'printf planted >sticky/b.rep && chmod 666 sticky/b.rep'
    "${as_nobody[@]}" mkfifo sticky/c.rep
    mknod sticky/d.rep c 1 3 && chown nobody:nogroup sticky/d.rep
    "${as_nobody[@]}" ln -s ../private/e.rep sticky/e.rep
    ln -s ../h.dat sticky/h.rep
    local before
    before=$(for name in b c d e; do fingerprint sticky/$name.rep; done; fingerprint private/e.rep)
    out=$(timeout -k 5 20 "$build/kav-batch" -q -j$jobs --reports sticky f.dat a.dat b.dat c.dat d.dat e.dat g.dat h.dat)
    status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    for name in f a g; do
      [[ "$out" == *$'\n'$name.dat$'\tok'* ]] || fail "$name.dat's row: $out"
    done
    for name in b c d e h; do
      [[ "$out" == *$'\n'$name.dat$'\t1035 Protected file error in file sticky/'$name.rep* ]] ||
        fail "$name.dat's row: $out"
    done
    [ "$(head -c 4 elsewhere/f.rep)" != $'old\n' ] && [ -f sticky/a.rep ] && [ -f sticky/g.rep ] ||
      fail "a report is missing"
    [ -z "$(ls elsewhere | grep -v '^f\.rep$')" ] || fail "reports in the link's folder: $(ls elsewhere)"
    [ "$(for name in b c d e; do fingerprint sticky/$name.rep; done; fingerprint private/e.rep)" = "$before" ] ||
      fail "a planted file changed"
    cmp -s h.dat "$nine" || fail "the series h.dat was replaced"
    [ -z "$(ls -A sticky elsewhere | grep '\.kav-tmp-')" ] || fail "a temporary file is left"
  done
}

# ---------------------------------------------------------------------------
# A batch ended by SIGTERM, SIGHUP or SIGINT while a series waits (a FIFO
# that no one writes): the rows of the series finished are in the table.
# all_threads_asleep PID: every thread of the process waits in the kernel.
all_threads_asleep() {
  local task state
  for task in /proc/"$1"/task/*; do
    state=$(sed 's/.*) //' "$task/stat" 2>/dev/null | cut -d' ' -f1)
    [ "$state" = S ] || return 1
  done
}

case_batch_interrupted_rows() {
  if ! env --default-signal=INT true 2>/dev/null; then
    echo "SKIP: env --default-signal (coreutils 8.31) is needed: a run in the background starts with SIGINT ignored"
    exit $SKIP
  fi
  local signal jobs pid tries i
  for signal in TERM HUP INT; do
    for jobs in 1 3; do
      row="$signal -j$jobs"
      local dir="$work/$signal.$jobs"
      mkdir "$dir"
      cd "$dir" || exit 1
      for i in 1 2 3 4 5 6 7 8; do cp "$nine" "s$i.dat"; done
      mkfifo wait.dat
      env --default-signal=INT "$build/kav-batch" -q -j$jobs s1.dat s2.dat s3.dat wait.dat s4.dat s5.dat \
        >table.tsv 2>/dev/null &
      pid=$!
      # Finished: the reports before the FIFO (and, on three threads, those after it).
      local expected="s1.dat s2.dat s3.dat"
      [ "$jobs" = 3 ] && expected="$expected s4.dat s5.dat"
      for ((tries = 0; tries < 400; tries++)); do
        local all=yes
        for i in $expected; do [ -f "${i%.dat}.rep" ] || all=no; done
        [ $all = yes ] && break
        sleep 0.05
      done
      # A report is in place a moment before its row counts as finished: the
      # signal waits until every thread sleeps (on the FIFO, or for work),
      # however slowly a loaded machine runs them.
      for ((tries = 0; tries < 400; tries++)); do
        all_threads_asleep "$pid" && sleep 0.05 && all_threads_asleep "$pid" && break
        sleep 0.05
      done
      kill -"$signal" "$pid"
      wait "$pid"
      status=$?
      [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "exit status $status"
      local names
      names=$(tail -n +2 table.tsv | cut -f1 | tr '\n' ' ')
      [ "$names" = "$expected " ] || fail "rows '$names', expected '$expected '"
      [ -z "$(ls -A | grep '\.kav-tmp-')" ] || fail "a temporary file is left"
    done
  done
}

# ---------------------------------------------------------------------------
# The new reports are flushed to disk once per filesystem at the end; a flush
# that fails (injected by strace) is exit status 1 with a message, and one
# interrupted by a signal (EINTR) is resumed.
case_batch_flush_failure() {
  if ! command -v strace >/dev/null || ! strace -o /dev/null -e inject=syncfs:error=EIO true 2>/dev/null; then
    echo "SKIP: strace with fault injection is needed, Debian package strace"
    exit $SKIP
  fi
  cd "$work" || exit 1
  cp "$nine" a.dat
  row="syncfs fails"
  out=$(ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=syncfs -e inject=syncfs:error=EIO \
    "$build/kav-batch" -q a.dat 2>&1 >/dev/null)
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [[ "$out" == *"cannot flush the reports to disk: Input/output error"* ]] || fail "message: $out"
  row="syncfs interrupted once"
  rm -f a.rep
  ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=syncfs -e inject=syncfs:error=EINTR:when=1 \
    "$build/kav-batch" -q a.dat >/dev/null 2>&1 || fail "exit status $?: an interrupted flush is resumed"
  [ -s a.rep ] || fail "no report"
  row="syncfs succeeds"
  rm -f a.rep
  "$build/kav-batch" -q a.dat >/dev/null || fail "exit status $?"
}

# ---------------------------------------------------------------------------
# A list line too long to be a name: its row shows the line's beginning
# marked as cut, and refuses it as kav refuses a name too long.
case_batch_long_line() {
  cd "$work" || exit 1
  cp "$nine" a.dat
  # n repeated: a name of COUNT characters.
  repeated() { printf "n%.0s" $(seq 1 "$1"); }
  { echo a.dat; repeated 5000; echo; echo a.dat; } >list.txt
  row="5000 characters"
  out=$("$build/kav-batch" -q --no-reports --files-from list.txt)
  local long
  long=$(printf '%s\n' "$out" | sed -n 3p)
  local file=${long%%$'\t'*}
  [ "$file" = "$(repeated 4096)..." ] || fail "file column of ${#file} characters: ${file: -8}"
  [[ "$long" == *$'\t1027 File name error in file '"$(repeated 64)..."$'\t'* ]] || fail "status: ${long:4099:120}"
}

# ---------------------------------------------------------------------------
# A list that can be read only once (a pipe as /dev/stdin, a process
# substitution, a named FIFO, standard input as "-") gives every row and
# every report, with reports on as with --no-reports: it once gave only the
# header row, no report, and exit 0.
case_batch_piped_lists() {
  cd "$work" || exit 1
  cp "$nine" a.dat
  cp "$nine" b.dat
  local expected how reports
  expected=$(printf 'a.dat\nb.dat\n')
  for reports in --reports=. --no-reports; do
    for how in /dev/stdin substitution fifo -; do
      row="$how $reports"
      rm -f a.rep b.rep fifo
      case $how in
        /dev/stdin) out=$(printf 'a.dat\nb.dat\n' | "$build/kav-batch" -q "$reports" --files-from /dev/stdin) ;;
        substitution) out=$("$build/kav-batch" -q "$reports" --files-from <(printf 'a.dat\nb.dat\n')) ;;
        fifo)
          mkfifo fifo
          printf 'a.dat\nb.dat\n' >fifo &
          out=$(timeout -k 5 20 "$build/kav-batch" -q "$reports" --files-from fifo)
          ;;
        -) out=$(printf 'a.dat\nb.dat\n' | "$build/kav-batch" -q "$reports" -) ;;
      esac
      status=$?
      wait
      [ "$status" = 0 ] || fail "exit status $status"
      [ "$(printf '%s\n' "$out" | tail -n +2 | cut -f1,2)" = "$(printf 'a.dat\tok\nb.dat\tok')" ] ||
        fail "rows: $out"
      if [ "$reports" = --no-reports ]; then
        [ ! -e a.rep ] && [ ! -e b.rep ] || fail "a report was written"
      else
        [ -f a.rep ] && [ -f b.rep ] || fail "the reports are missing"
      fi
    done
  done
}

# ---------------------------------------------------------------------------
# With reports, the names are read ahead into memory, and no further than a
# limit of names and one of their bytes: an endless list ends the batch at
# once with a message and exit 1, before any series (it once filled an
# anonymous file of standard input's copy without end). Without reports the
# list is read as the batch goes, in any length. (The edges of the limits
# are the unit tests' NameStore cases.)
case_batch_list_limits() {
  cd "$work" || exit 1
  cp "$nine" a.dat
  row="yes a.dat | kav-batch -"
  out=$(yes a.dat | timeout -k 5 60 "$build/kav-batch" -q - 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [ "$out" = "kav-batch: the lists name more than 4194304 series, the most a batch with reports reads ahead; use --no-reports or split the lists" ] ||
    fail "output: ${out:0:300}"
  [ ! -e a.rep ] || fail "a series was analysed"
  row="names of 4096 bytes beyond 128 MiB"
  local long
  long=$(head -c 4096 /dev/zero | tr '\0' n)
  out=$(yes "$long" | head -n 32769 | timeout -k 5 60 "$build/kav-batch" -q - 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [ "$out" = "kav-batch: the names of the lists take more than 128 MiB, the most a batch with reports reads ahead; use --no-reports or split the lists" ] ||
    fail "output: ${out:0:300}"
  row="names of 4096 bytes up to 128 MiB, --no-reports beyond"
  out=$(yes "$long" | head -n 32768 | timeout -k 5 60 "$build/kav-batch" -q - 2>&1 | wc -l)
  [ "$out" = 32769 ] || fail "with reports: $out lines"
  out=$(yes "$long" | head -n 40000 | timeout -k 5 60 "$build/kav-batch" -q --no-reports - 2>&1 | wc -l)
  [ "$out" = 40001 ] || fail "--no-reports: $out lines"
}

# ---------------------------------------------------------------------------
# No report replaces the batch's own list or its table, whatever their names
# (compared as files, not as names): a list named like a report, a list on
# standard input, standard output redirected to a report's name. The series
# fails with 1035; the batch goes on.
case_batch_own_files() {
  cd "$work" || exit 1
  local jobs
  for jobs in 1 4; do
    cp "$nine" self
    cp "$nine" s.dat
    cp "$nine" b.dat
    row="-j$jobs a list named like a report"
    printf 'self\nb.dat\n' >self.rep
    cp self.rep list.orig
    out=$("$build/kav-batch" -q -j$jobs --files-from self.rep)
    status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    cmp -s self.rep list.orig || fail "the list was replaced"
    [[ "$out" == *$'self\t1035 Protected file error in file self.rep'* ]] || fail "self's row: $out"
    [[ "$out" == *$'b.dat\tok'* ]] || fail "b.dat's row: $out"
    row="-j$jobs the list on standard input, through a link"
    ln -sf self.rep linked.rep
    cp "$nine" linked
    printf 'linked\n' >self.rep
    cp self.rep list.orig
    out=$("$build/kav-batch" -q -j$jobs - <self.rep)
    cmp -s self.rep list.orig || fail "the list was replaced"
    [[ "$out" == *$'linked\t1035 Protected file error in file linked.rep'* ]] || fail "linked's row: $out"
    row="-j$jobs standard output on a report's name"
    rm -f s.rep
    "$build/kav-batch" -q -j$jobs s.dat b.dat >s.rep
    status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    [ "$(head -c 5 s.rep)" = file$'\t' ] || fail "the table was replaced: $(head -c 100 s.rep)"
    grep -q $'^s.dat\t1035 Protected file error in file s.rep' s.rep || fail "s.dat's row: $(cat s.rep)"
    grep -q $'^b.dat\tok' s.rep || fail "b.dat's row: $(cat s.rep)"
    rm -f self.rep linked.rep s.rep b.rep
  done
}

# ---------------------------------------------------------------------------
# Memory that cannot be had ends every program with its message (kav: its
# failure block) and exit status 1, never with an abort: each program runs
# under every address-space limit, 64 KiB apart, from the smallest under
# which the C library starts it (below, it dies in the library's own start,
# before the program) until a run succeeds. They once died with an uncaught
# std::bad_alloc (SIGABRT), kav-batch with std::system_error for a thread.
# (A stack that cannot grow into the limit is the kernel's SIGSEGV, which no
# program can answer: such runs are passed over.)
case_memory_limits() {
  if ! command -v prlimit >/dev/null; then
    echo "SKIP: prlimit (util-linux) is needed to limit the address space"
    exit $SKIP
  fi
  cd "$work" || exit 1
  cp "$nine" a.dat
  printf 't,x\n1,5\n2,3\n3,1\n4,3\n5,5\n' >table.csv
  if ! prlimit --as=$((64 << 20)) "$build/kav" --version >/dev/null 2>&1; then
    echo "SKIP: the programs do not run under an address-space limit of 64 MiB (a sanitizer build)"
    exit $SKIP
  fi
  local program limit floor message runs=0
  for program in kav kav-plot kav-import kav-batch; do
    floor=""
    for ((limit = 512 << 10; limit <= 64 << 20; limit += 64 << 10)); do
      if (prlimit --as=$limit "$build/$program" --version) >/dev/null 2>&1; then
        floor=$limit
        break
      fi
    done
    [ -n "$floor" ] || { row=$program; fail "does not start under 64 MiB"; continue; }
    case $program in
      kav) message="? Error: Out of memory: the run's data needs" ;;
      kav-batch) message="kav-batch: " ;;
      *) message="$program: out of memory" ;;
    esac
    for ((limit = floor; limit <= 64 << 20; limit += 64 << 10)); do
      row="$program under $limit bytes"
      rm -f a.rep a.svg a.out
      runs=$((runs + 1))
      case $program in
        kav) out=$(printf 'a.dat\na.rep\n' | prlimit --as=$limit "$build/kav" 2>&1) ;;
        kav-plot) out=$(prlimit --as=$limit "$build/kav-plot" a.dat a.svg 2>&1) ;;
        kav-import) out=$(prlimit --as=$limit "$build/kav-import" table.csv a.out 2>&1) ;;
        kav-batch) out=$(prlimit --as=$limit "$build/kav-batch" -q -j4 a.dat 2>&1) ;;
      esac
      status=$?
      [ "$status" = 0 ] && break
      # The kernel's SIGSEGV when the stack cannot grow into the limit: no
      # handler can run then, and nothing has been written.
      [ "$status" = 139 ] && continue
      [ "$status" = 1 ] || { fail "exit status $status: ${out: -200}"; break; }
      [[ "$out" == *"$message"* ]] || fail "no message: ${out: -200}"
      [ ! -e a.rep ] || [ "$program" = kav-batch ] || fail "a report was written"
    done
    [ "$status" = 0 ] || { row=$program; fail "no run succeeded under 64 MiB"; }
  done
  # The batch that asks for more threads than the address space holds (8 MiB
  # of stack each) runs on those that could be started.
  row="kav-batch -j256 under 1,000,000 KiB"
  out=$(prlimit --as=1024000000 "$build/kav-batch" -q --no-reports -j256 a.dat 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "exit status $status: ${out: -200}"
  [[ "$out" == *"threads could be started (Resource temporarily unavailable); the batch runs on "* ]] ||
    fail "message: ${out:0:300}"
  [[ "$out" == *$'a.dat\tok'* ]] || fail "the row: $out"
  echo "$runs runs under address-space limits"
}

# ---------------------------------------------------------------------------
# A limit on the user's processes and threads (as an ordinary user: root is
# not held to it): under each limit from 1 to 12, kav-batch -j8 gives the
# table of one thread, on the threads it could start, with a message, or,
# where not even the thread that takes the signals starts, a message and exit
# status 1; never an abort.
case_batch_thread_limits() {
  need_two_users
  if ! command -v prlimit >/dev/null; then
    echo "SKIP: prlimit (util-linux) is needed to limit the user's processes"
    exit $SKIP
  fi
  cd "$work" || exit 1
  local i names=()
  for i in 1 2 3 4 5 6; do
    cp "$nine" "s$i.dat"
    names+=("s$i.dat")
  done
  chmod 644 s*.dat
  local expected limit
  expected=$("$build/kav-batch" -q --no-reports -j1 "${names[@]}")
  for ((limit = 1; limit <= 12; limit++)); do
    row="--nproc=$limit"
    out=$("${as_nobody[@]}" prlimit --nproc=$limit "$build/kav-batch" -q --no-reports -j8 "${names[@]}" 2>"$work/err")
    status=$?
    case $status in
      0)
        [ "$out" = "$expected" ] || fail "another table than on one thread: $out"
        [ -z "$(cat "$work/err")" ] || grep -q "threads could be started" "$work/err" ||
          fail "message: $(cat "$work/err")"
        ;;
      1)
        grep -q "^kav-batch: cannot start a thread: Resource temporarily unavailable" "$work/err" ||
          fail "message: $(cat "$work/err")"
        [ -z "$out" ] || fail "a table without its threads: $out"
        ;;
      *) fail "exit status $status: $(head -c 300 "$work/err")" ;;
    esac
  done
}

# ---------------------------------------------------------------------------
# A signal taken while the batch finishes ends it by that signal, 128 + n,
# however late its interruption gets to it: here the thread that takes it is
# held 1.5 s on its way back from the wait (strace), while the last series
# (a FIFO, written once the signal is sent) and the batch end. It once ended
# with exit status 0.
case_batch_signal_at_the_end() {
  if ! command -v strace >/dev/null ||
    ! strace -o /dev/null -e inject=rt_sigtimedwait:delay_exit=1 true 2>/dev/null; then
    echo "SKIP: strace with fault injection is needed, Debian package strace"
    exit $SKIP
  fi
  cd "$work" || exit 1
  cp "$nine" s1.dat
  mkfifo wait.dat
  local tracer tries
  row="SIGTERM before the last series"
  ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=rt_sigtimedwait \
    -e inject=rt_sigtimedwait:delay_exit=1500000 \
    sh -c 'echo $$ >pid; exec "$0" -q --no-reports s1.dat wait.dat' "$build/kav-batch" >table.tsv 2>/dev/null &
  tracer=$!
  for ((tries = 0; tries < 500; tries++)); do
    [ -s pid ] && break
    sleep 0.01
  done
  sleep 0.3
  kill -TERM "$(cat pid)" || fail "the batch is not running"
  sleep 0.2
  cat "$nine" >wait.dat
  wait "$tracer"
  status=$?
  [ "$status" = 143 ] || fail "exit status $status, expected 143"
}

if ! [[ " $CASES " == *" $case_name "* ]]; then
  echo "unknown case $case_name" >&2
  exit 2
fi
"case_$case_name"
exit $failed
