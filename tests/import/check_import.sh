#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kav-import end to end, as tables of cases:
#   - tables in the shapes people export (line ends, headers, comments,
#     quotes, delimiters, decimal commas, a byte-order mark): each converted,
#     and kav's own console for the result compared with kav's console for a
#     hand-written CR LF series of the same numbers;
#   - tables that kav would misread: refused with the exact FILE:LINE:COLUMN
#     message, exit status 1 and no series file;
#   - series files checked with --check: the first problem and where it is,
#     or "ok: N pairs".
#
# Usage: check_import.sh KAV KAV-IMPORT
set -u
kav=$(realpath "$1")
kav_import=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The numbers of every accepted table, written by hand as kav reads them.
printf '1 16.2\r\n2 8.9\r\n3 4.1\r\n4 1.05\r\n5 0.1\r\n6 0.95\r\n7 4.0\r\n8 9.1\r\n9 15.9\r\n' > reference.dat
summary_of() { printf '\n\n' | "$kav" "$1" summary.rep 2>&1; }
reference_summary=$(summary_of reference.dat)
case "$reference_summary" in
  *"Program KAV executed"*) ;;
  *) fail "the reference series does not run: $reference_summary" ;;
esac

# accept NAME PRINTF-FORMAT [OPTIONS...]: the table NAME (made by printf) is
# converted into NAME's series file, which kav analyses exactly as the
# reference.
accept() {
  local name=$1 format=$2
  shift 2
  printf "$format" > "$name"
  local series="${name%.*}.dat"
  local said
  said=$("$kav_import" "$@" "$name" 2>&1)
  local status=$?
  [ $status = 0 ] || { fail "$name: exit status $status: $said"; return; }
  [ -f "$series" ] || { fail "$name: no $series"; return; }
  if grep -q $'[^\r]$' "$series" || [ "$(grep -c $'\r$' "$series")" != 9 ]; then
    fail "$name: $series is not nine CR LF lines"
  fi
  [ "$(summary_of "$series")" = "$reference_summary" ] || fail "$name: kav's summary differs from the reference's"
}

# The nine shapes that kav itself refuses, and a few more.
accept lf_ends.txt '1 16.2\n2 8.9\n3 4.1\n4 1.05\n5 0.1\n6 0.95\n7 4.0\n8 9.1\n9 15.9\n'
accept header_lf.csv 't,x\n1,16.2\n2,8.9\n3,4.1\n4,1.05\n5,0.1\n6,0.95\n7,4.0\n8,9.1\n9,15.9\n'
accept header_crlf.csv 't,x\r\n1,16.2\r\n2,8.9\r\n3,4.1\r\n4,1.05\r\n5,0.1\r\n6,0.95\r\n7,4.0\r\n8,9.1\r\n9,15.9\r\n'
accept quoted.csv '"t","x"\n"1","16.2"\n2,8.9\n3,4.1\n4,1.05\n5,0.1\n6,0.95\n7,4.0\n8,9.1\n9,15.9\n'
accept comment.txt '# t x\n1 16.2\n2 8.9\n3 4.1\n4 1.05\n5 0.1\n6 0.95\n7 4.0\n8 9.1\n9 15.9\n'
accept tabs.tsv 'time\tvalue\n1\t16.2\n2\t8.9\n3\t4.1\n4\t1.05\n5\t0.1\n6\t0.95\n7\t4.0\n8\t9.1\n9\t15.9\n'
accept decimal_comma.csv 't;x\n1;16,2\n2;8,9\n3;4,1\n4;1,05\n5;0,1\n6;0,95\n7;4,0\n8;9,1\n9;15,9\n'
accept bom.csv '\xef\xbb\xbft,x\r\n1,16.2\r\n2,8.9\r\n3,4.1\r\n4,1.05\r\n5,0.1\r\n6,0.95\r\n7,4.0\r\n8,9.1\r\n9,15.9\r\n'
accept scientific.txt '1E0 1.62E+01\n2e0 8.9e0\n3 4.1\n4 1.05\n5 1E-1\n6 9.5E-01\n7 4.0\n8 9.1\n9 15.9\n'
accept cr_ends.txt '1 16.2\r2 8.9\r3 4.1\r4 1.05\r5 0.1\r6 0.95\r7 4.0\r8 9.1\r9 15.9\r'
accept cr_cr_lf.txt '1 16.2\r\r\n2 8.9\r\r\n3 4.1\r\r\n4 1.05\r\r\n5 0.1\r\r\n6 0.95\r\r\n7 4.0\r\r\n8 9.1\r\r\n9 15.9\r\r\n'
accept logger.csv '%% logger 7\nstamp,t,x\nA,1,16.2\nB,2,8.9\nC,3,4.1\nD,4,1.05\nE,5,0.1\nF,6,0.95\nG,7,4.0\nH,8,9.1\nI,9,15.9\n'
accept by_name.csv 'x,n,t\n16.2,0,1\n8.9,0,2\n4.1,0,3\n1.05,0,4\n0.1,0,5\n0.95,0,6\n4.0,0,7\n9.1,0,8\n15.9,0,9\n' --columns t,x
accept by_number.txt '0 1 16.2\n0 2 8.9\n0 3 4.1\n0 4 1.05\n0 5 0.1\n0 6 0.95\n0 7 4.0\n0 8 9.1\n0 9 15.9\n' --columns 2,3
# A note over two lines above the names stays metadata: no number stands
# where a row has t or x.
accept note_metadata.csv 'Note,"calibrated\nby hand, 3 runs"\nt,x\n1,16.2\n2,8.9\n3,4.1\n4,1.05\n5,0.1\n6,0.95\n7,4.0\n8,9.1\n9,15.9\n'
accept forced.txt '1;16.2\n2;8.9\n3;4.1\n4;1.05\n5;0.1\n6;0.95\n7;4.0\n8;9.1\n9;15.9\n' --delimiter semicolon

# refuse NAME PRINTF-FORMAT MESSAGE [OPTIONS...]: exit status 1, exactly
# MESSAGE on standard error, no series file. The format "=FILE" takes FILE.
refuse() {
  local name=$1 format=$2 expected=$3
  shift 3
  if [ "${format:0:1}" = = ]; then cp "${format:1}" "$name"; else printf "$format" > "$name"; fi
  local series="${name%.*}.dat"
  rm -f "$series"
  local said
  said=$("$kav_import" "$@" "$name" 2>&1 >/dev/null)
  local status=$?
  [ $status = 1 ] || fail "$name: exit status $status, expected 1"
  [ "$said" = "$expected" ] || fail "$name: said [$said], expected [$expected]"
  [ ! -e "$series" ] || fail "$name: $series written"
  ! ls -a | grep -q '\.kav-tmp' || fail "$name: a temporary file is left"
}

shift_note='kav would read no value there and pair every later value wrongly (without --keep-missing the row is dropped)'
refuse double_comma.csv '1,16.2\n2,,8.9\n3,4.1\n' \
  'double_comma.csv:2:3: empty cell in column 2: this row has 3 cells, the first data row (line 1) has 2'
# A fault before the first run of three good rows is refused, never skipped
# as metadata.
refuse early_fault.csv 't,x\n1,16.2\n2,,8.9\n3,4.1\n4,1.05\n5,0.1\n' \
  'early_fault.csv:3:3: empty cell in column 2: this row has 3 cells, the rows of the table (from line 4) have 2'
refuse early_text.csv 't,x\n1,16.2\n2,8.9x\n3,4.1\n4,1.05\n5,0.1\n' \
  'early_text.csv:3:3: not a number in column 2: "8.9x" (a unit or sign after the number ("x"): export the numbers alone); if the lines above line 4 are not rows, --header-line N (the line of the names) or --skip N passes over them'
refuse empty_t.csv 't;x\n1;2\n;3\n4;5\n' "empty_t.csv:3:1: empty cell in column 1: $shift_note" --keep-missing
refuse short_row.csv '1,2\n3\n5,6\n' 'short_row.csv:2:2: missing cell: this row has 1 cell, the first data row (line 1) has 2'
refuse long_row.txt '1 2\n3 4 5\n' 'long_row.txt:2:5: extra cell: this row has 3 cells, the first data row (line 1) has 2'
refuse text.csv '1,2\n3,abc\n' 'text.csv:2:3: not a number in column 2: "abc"'
refuse missing_dash.csv '1,2\n3,-\n5,6\n' 'missing_dash.csv:2:3: not a number in column 2: "-" (a mark for a missing value? Only an empty cell, NaN, NA, N/A, null or None is taken for one (and its row dropped))'
refuse nan.csv '1,2\n3,NaN\n' 'nan.csv:2:3: not a finite number in column 2: "NaN" (kav reads only finite numbers; without --keep-missing the row is dropped)' --keep-missing
refuse null_json.jsonl '{"t":1,"x":2}\n{"t":3,"x":null}\n' 'null_json.jsonl:2:12: no value for "x" in this object (without --keep-missing the row is dropped)' --keep-missing
# An infinity is no missing value: refused, never dropped.
refuse infinity.csv '1,2\n-inf,4\n' 'infinity.csv:2:1: not a finite number in column 1: "-inf" (kav reads only finite numbers)'
refuse huge.csv '1,2\n3,3.4028236E38\n' 'huge.csv:2:3: too large for a single-precision number in column 2: "3.4028236E38" (the largest is 3.4028235E+38)'
refuse tiny.csv '1,2\n3,1E-50\n' 'tiny.csv:2:3: too small for a single-precision number in column 2: "1E-50" (kav would read 0)'
refuse typo_first_row.csv 't,x\n1,16.2x\n2,8.9\n' 'typo_first_row.csv:2:3: not a number in column 2: "16.2x" (a unit or sign after the number ("x"): export the numbers alone); if the lines above line 3 are not rows, --header-line N (the line of the names) or --skip N passes over them'
# A time stamp past a field's limit is refused naming the field, never read
# as the next day; a US date names the option that orders it.
refuse no_leap_day.csv 'time,x\n1900-02-28T23:59:00Z,2\n1900-02-29T00:00:00Z,3\n1900-03-01T00:00:00Z,4\n' \
  'no_leap_day.csv:3:1: not a time stamp in column 1: "1900-02-29T00:00:00Z" (the column starts with time stamps; day 29: 1900-02 has 28 days)'
refuse no_leap_second.csv 'time,x\n2024-12-31T23:59:59Z,2\n2024-12-31T23:59:60Z,3\n2025-01-01T00:00:00Z,4\n' \
  'no_leap_second.csv:3:1: not a time stamp in column 1: "2024-12-31T23:59:60Z" (the column starts with time stamps; second 60: only a leap second has it, 23:59:60 UTC on a day that ended with one)'
refuse us_dates.csv 'Date/Time,Temperature\n3/4/2024 11:00:00 AM,21.5\n3/4/2024 11:00:10 AM,21.4\n' \
  'us_dates.csv:2:1: dates such as "3/4/2024 11:00:00 AM" (line 2) read month/day/year and day/month/year, and no day above 12 tells which: --date-order mdy or --date-order dmy says it' \
  --delimiter comma
refuse open_quote.csv '1,2\n"3,4\n' 'open_quote.csv:2:1: a quote that is not closed on its line'
# A first row whose last cell goes on over the next line is that row, not
# metadata before the table: refused where the quote opens.
refuse open_quote_first_row.csv 't,x,label\n1,4,"a\nb"\n2,1,x\n3,0,x\n4,1,x\n5,4,x\n' \
  'open_quote_first_row.csv:2:5: a quote that is not closed on its line'
refuse open_quote_second_row.csv 't,x,label\n1,4,x\n2,1,"a\nb"\n3,0,x\n4,1,x\n5,4,x\n' \
  'open_quote_second_row.csv:3:5: a quote that is not closed on its line'
refuse comma_blanks.txt '1 2,5\n3 4,5\n' \
  'comma_blanks.txt:1:3: no data rows: no run of lines holds two numbers in the same columns; the first line with digits has "2,5", not a number: a decimal comma, which is read only where semicolons or tabs separate the cells'
refuse no_numbers.txt 'just\nwords\n' 'no_numbers.txt: no data rows: no run of lines holds two numbers in the same columns'
refuse unknown_name.csv 't,x\n1,2\n' 'unknown_name.csv:1:1: no column named "y" in the header line' --columns t,y
awk 'BEGIN { print "t,x"; for (i = 1; i <= 600; i++) printf "%d,%d\n", i, (i - 300) * (i - 300) }' > parabola_600
# A dip as wide as the record: --trim-to-dip would keep it all, and is not named.
refuse parabola.csv =parabola_600 'parabola.csv:514:1: 600 rows, and kav reads at most 512 pairs: --around-minimum 512 the 512 rows around the lowest x (line 301); --every 2 keeps the whole record (every 2nd row) but thins the dip alike'

# A line longer than a line is held is refused where it stands; a trailer of
# lines without digits, however long, is passed over once.
{ printf '"'; printf '%070000d' 0 | tr 0 a; printf '",1\n'; } > long_line
refuse long_line.csv =long_line 'long_line.csv:1:65537: line longer than 65536 bytes'
# A gzip-compressed table is read as the text it holds and names its series
# by it (run.csv.gz gives run.dat); a JSON array of objects is read as JSON
# lines, its refusals placed in the file; the other formats a table is met
# in are refused by name.
printf 't,x\n1,16.2\n2,8.9\n3,4.1\n4,1.05\n5,0.1\n6,0.95\n7,4.0\n8,9.1\n9,15.9\n' | gzip -n > run.csv.gz
said=$("$kav_import" run.csv.gz 2>&1)
[ "$said" = 'run.csv.gz: gzip, 9 rows, 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → run.dat' ] ||
  fail "gzip: said [$said]"
[ "$(summary_of run.dat)" = "$reference_summary" ] || fail "run.csv.gz: kav's summary differs from the reference's"
head -c 40 run.csv.gz > cut_gzip
refuse cut.csv.gz =cut_gzip 'cut.csv.gz: a gzip file cut short: it ends inside its compressed data (copied or downloaded only in part?)'
accept array.json '[{"t": 1, "x": 16.2}, {"t": 2, "x": 8.9}, {"t": 3, "x": 4.1},\n {"t": 4, "x": 1.05},\n {"t": 5, "x": 0.1},\n {"t": 6, "x": 0.95}, {"t": 7, "x": 4.0}, {"t": 8, "x": 9.1}, {"t": 9, "x": 15.9}]'
refuse array_text.json '[{"t": 1, "x": 16.2},\n {"t": 2, "x": 8.9}, {"t": 3,\n  "x": "4,1"}]' \
  'array_text.json:3:8: not a number in column 2: "4,1" (a decimal comma, which is read only where semicolons or tabs separate the cells)'
refuse scan.pdf '%%PDF-1.4\n%%\342\343\317\323\n' \
  'scan.pdf: a PDF document, not a text table: export the data as a CSV table from the program that made it'
awk 'BEGIN { print "t,x"; for (i = 1; i <= 9; i++) print i "," i * i; for (i = 0; i < 100000; i++) print "end" }' > trailer.csv
said=$("$kav_import" trailer.csv 2>&1)
[ "$said" = 'trailer.csv: 9 rows, 1 header line skipped, 100000 lines without digits after the rows skipped, columns 1 (t) and 2 (x), the first two columns of numbers → trailer.dat' ] ||
  fail "trailer: said [$said]"

# --trim-to-dip keeps the rows of the dip, found on a running median at a
# tenth of its depth below the baseline and widened by the margin (a tenth of
# its width by default): a long record then fits, its minimum inside.
# LC_ALL=C: awk writes the decimal point of the caller's locale.
LC_ALL=C awk 'BEGIN { print "t,x"; for (i = 1; i <= 2000; i++) printf "%d,%.6f\n", i, 1 - exp(-log(2) * ((i - 1200) / 40) ^ 2) }' > dip_2000.csv
said=$("$kav_import" --trim-to-dip dip_2000.csv 2>&1)
[ "$said" = 'dip_2000.csv: 2000 rows, 177 taken (the dip and 0.1 of its width on each side, lines 1113 to 1289), 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → dip_2000.dat' ] ||
  fail "--trim-to-dip: said [$said]"
[ "$(head -n 1 dip_2000.dat)" = $'1112 0.965085\r' ] || fail "--trim-to-dip: first pair $(head -n 1 dip_2000.dat | cat -A)"
summary_of dip_2000.dat | grep -q 'To=      1200.0000000' || fail "--trim-to-dip: kav's To is not 1200"
said=$("$kav_import" --range 1000:1500 --trim-to-dip=0 dip_2000.csv narrow.dat 2>&1)
[ "$said" = 'dip_2000.csv: 2000 rows, 149 taken (t from 1000 to 1500; the dip and 0 of its width on each side, lines 1127 to 1275), 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → narrow.dat' ] ||
  fail "--range with --trim-to-dip=0: said [$said]"
# Nine pairs of a parabola: the dip is rows 3 to 9, yet trimming keeps at
# least 32 rows, so all nine stay, and the summary says why.
said=$("$kav_import" --trim-to-dip header_lf.csv nine_trimmed.dat 2>&1)
[ "$said" = 'header_lf.csv: 9 rows, 9 taken (all 9 rows: trimming keeps at least 32), 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → nine_trimmed.dat' ] ||
  fail "--trim-to-dip on nine pairs: said [$said]"
# A narrow dip (rows 1190 to 1210 of a box) is widened to 32 rows, a row at a
# time before it and after it.
awk 'BEGIN { print "t,x"; for (i = 1; i <= 2000; i++) print i "," (i >= 1191 && i <= 1210 ? 0 : 1) }' > box_2000.csv
said=$("$kav_import" --trim-to-dip=0 box_2000.csv 2>&1)
[ "$said" = 'box_2000.csv: 2000 rows, 32 taken (the dip and 0 of its width on each side, widened to 32 rows, lines 1186 to 1217), 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → box_2000.dat' ] ||
  fail "--trim-to-dip on a narrow dip: said [$said]"
# --detrend: a baseline rising by 0.2 over the record, beside the dip of
# dip_2000.csv, is fitted and subtracted (the dip's own rows left out) before
# the trimming, and kav finds the minimum where it was (1200.003: the slope
# fitted, 9.92e-5 against 1e-4, takes in the dip's far wings).
awk 'BEGIN { print "t,x"; for (i = 1; i <= 2000; i++) printf "%d,%.6f\n", i, 1 + 0.2 * i / 2000 - exp(-log(2) * ((i - 1200) / 40) ^ 2) }' > tilted_2000.csv
said=$("$kav_import" --detrend --trim-to-dip tilted_2000.csv 2>&1)
case "$said" in
  *'177 taken (x minus a line fitted to the 1125 rows before the dip and the 727 after it (slope 9.91725e-05 per unit of t); the dip and 0.1 of its width on each side, lines 1113 to 1289)'*) ;;
  *) fail "--detrend: said [$said]" ;;
esac
summary_of tilted_2000.dat | grep -q 'To=      1200.00' || fail "--detrend: kav's To is not 1200: $(summary_of tilted_2000.dat)"
said=$("$kav_import" --detrend header_lf.csv nine_detrended.dat 2>&1)
case "$said" in
  *'9 taken (not detrended: 1 row before the dip and 1 after it, where a line needs 3 on each side)'*) ;;
  *) fail "--detrend on nine pairs: said [$said]" ;;
esac
"$kav_import" --detrend=1 dip_2000.csv > /dev/null 2>&1
[ $? = 2 ] || fail "--detrend=1: not a usage error"
for margin in -1 x '' 11 nan; do
  "$kav_import" "--trim-to-dip=$margin" dip_2000.csv > /dev/null 2>&1
  [ $? = 2 ] || fail "--trim-to-dip=$margin: not a usage error"
done

# --first 512 takes the first 512 rows: the same as those written by hand.
awk 'BEGIN { for (i = 1; i <= 512; i++) printf "%d %d\r\n", i, (i - 300) * (i - 300) }' > first_512.dat
said=$("$kav_import" --first 512 parabola.csv 2>&1)
[ "$said" = 'parabola.csv: 600 rows, the first 512 taken, 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → parabola.dat' ] ||
  fail "--first 512: said [$said]"
cmp -s parabola.dat first_512.dat || fail "--first 512: parabola.dat is not the first 512 pairs"

# What the conversion says, its warnings, and the input never replaced.
printf 't,x\n1,2\n2,3\n2,1\n4,5\n' > twice.csv
said=$("$kav_import" twice.csv 2>&1)
[ "$said" = "$(printf '%s\n%s' 'twice.csv: 4 rows, 1 header line skipped, columns 1 (t) and 2 (x), the first two columns of numbers → twice.dat' \
  'kav-import: warning: t = 2 at lines 3 and 4: kav keeps the last of equal times at a grid abscissa')" ] ||
  fail "duplicate t: said [$said]"
printf '1,2\n2,3\n' > short.csv
"$kav_import" short.csv 2>&1 | grep -q 'warning: 2 pairs: kav analyses a series of at least 3' || fail "short.csv: no warning"
"$kav_import" twice.csv con.dat 2>&1 | grep -q 'kav takes the name con.dat for a device' || fail "con.dat: no warning"
cp twice.csv same.dat
"$kav_import" same.dat > /dev/null 2>&1 && fail "same.dat: converted over itself"
cmp -s twice.csv same.dat || fail "same.dat: the table was changed"
ln -s twice.csv link.csv
"$kav_import" link.csv twice.csv > /dev/null 2>&1 && fail "link.csv: converted over the table it leads to"
cmp -s twice.csv link.csv || fail "twice.csv: the table was changed through a link"
"$kav_import" missing.csv > /dev/null 2>&1; [ $? = 1 ] || fail "missing.csv: exit status not 1"
"$kav_import" --columns 1 twice.csv > /dev/null 2>&1; [ $? = 2 ] || fail "--columns 1: not a usage error"

# check NAME PRINTF-FORMAT EXPECTED [STATUS]: --check's one line and status.
# The format "=FILE" takes FILE as it is.
check() {
  local name=$1 format=$2 expected=$3 expected_status=${4:-1}
  if [ "${format:0:1}" = = ]; then cp "${format:1}" "$name"; else printf "$format" > "$name"; fi
  local said
  said=$("$kav_import" --check "$name" 2>&1)
  local status=$?
  [ $status = "$expected_status" ] || fail "--check $name: exit status $status, expected $expected_status"
  [ "$said" = "$expected" ] || fail "--check $name: said [$said], expected [$expected]"
}
hint="(kav needs CR LF line ends: convert with kav-import, or sed 's/\\r*\$/\\r/')"
empty_note='kav reads an empty value here, keeps the value before it and pairs every later value wrongly'
check good.dat '1 16.2\r\n2 8.9\r\n3 4.1\r\n' 'good.dat: ok: 3 pairs' 0
check lf.dat '1 16.2\n2 8.9\n' "lf.dat:1:7: this line ends with LF alone $hint"
check cr.dat '1 16.2\r2 8.9\r\n' "cr.dat:1:7: a CR without LF $hint"
check header.dat 't x\r\n1 2\r\n' 'header.dat:1:1: a header or text: kav reads only numbers ("t"; kav-import converts tables with a header)'
check double_comma.dat '1,16.2\r\n2,,8.9\r\n' "double_comma.dat:2:3: two commas with no value between: $empty_note"
check leading_comma.dat ',1 2\r\n' "leading_comma.dat:1:1: a comma before the first value: $empty_note"
check slash.dat '1 2\r\n3 4 / 5 6\r\n' "slash.dat:2:5: a slash ends kav's reading here: what follows (line 2) is never read"
check odd.dat '1 2\r\n3 4\r\n5 6\r\n7\r\n' 'odd.dat:4:1: an odd number of values: this last t has no x, and kav leaves it out'
check word.dat '1 2\r\n3 x4\r\n' 'word.dat:2:3: not a number kav reads: "x4"'
check two_pairs.dat '1 2\r\n3 4\r\n' 'two_pairs.dat: only 2 pairs: kav analyses a series of at least 3'
awk 'BEGIN { for (i = 1; i <= 513; i++) printf "%d 1\r\n", i }' > many_pairs
check many.dat =many_pairs "many.dat:513:1: more than 512 pairs: kav reads the first 512 and ignores everything from here"
check repeat.dat '3*1.5 2\r\n3 4\r\n' 'repeat.dat: ok: 3 pairs' 0
check converted.dat =reference.dat 'converted.dat: ok: 9 pairs' 0
# What kav's own reader takes, --check takes: a repeat count in base 2, a
# value in parentheses with blanks inside.
check base_repeat.dat '1 2#1*5\r\n2 1\r\n3 5\r\n' 'base_repeat.dat: ok: 3 pairs' 0
check parentheses.dat '1 ( 5 )\r\n2 1\r\n3 5\r\n' 'parentheses.dat: ok: 3 pairs' 0
check bad_repeat.dat '1 0*5\r\n2 1\r\n' 'bad_repeat.dat:1:3: "0*" is not a repeat count kav takes (a positive whole number before *)'
check quoted_text.dat "1 'a'\r\n" "quoted_text.dat:1:3: a quoted text: kav reads only numbers here"
check null_repeat.dat '1 2* 3\r\n4 5\r\n' "null_repeat.dat:1:3: \"2*\" gives empty values: $empty_note"
check nul.dat '1 2\r\n3\0 4\r\n' 'nul.dat:2:2: a NUL byte: kav reads text (UTF-16? Convert it with kav-import)'

# Names and cells are shown escaped, as kav's failure blocks show names: an
# escape sequence in a file name or a header cell reaches no terminal raw.
printf 't,x\n1,2\n2,\033]0owned\a\n' > "$(printf 'esc\033[2J.csv')"
said=$("$kav_import" "$(printf 'esc\033[2J.csv')" 2>&1)
[ "$said" = 'esc^[[2J.csv:3:3: not a number in column 2: "^[]0owned^G"' ] || fail "escaped refusal: said [$said]"
printf 't,\033[31mx\n1,2\n2,1\n3,2\n' > red.csv
said=$("$kav_import" red.csv 2>&1)
[ "$said" = 'red.csv: 3 rows, 1 header line skipped, columns 1 (t) and 2 (^[[31mx), the first two columns of numbers → red.dat' ] ||
  fail "escaped header: said [$said]"

[ $failed = 0 ] && echo "kav-import: every case as expected"
exit $failed
