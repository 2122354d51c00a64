#!/bin/sh
# mkdata and bardump together: usage errors, a sample folder with XMASTER, its listing and one
# security's bars, and the same bytes for the same seed.
set -u
mkdata=$1 bardump=$2 dir=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$dir" && mkdir -p "$dir" || fail "cannot prepare $dir"

"$mkdata" >/dev/null 2>&1 && fail "mkdata without a folder succeeded"
"$mkdata" "$dir/a" --seed x >/dev/null 2>&1 && fail "mkdata took a bad seed"
"$mkdata" "$dir/a" --seed 7 --many 300 || fail "mkdata failed"
"$mkdata" "$dir/b" --seed 7 --many 300 || fail "mkdata failed the second time"
"$mkdata" "$dir/a" 2>/dev/null && fail "mkdata wrote over existing data"
cmp -s "$dir/a/XMASTER" "$dir/b/XMASTER" || fail "XMASTER differs for one seed"
cmp -s "$dir/a/F5.DAT" "$dir/b/F5.DAT" || fail "F5.DAT differs for one seed"

"$bardump" "$dir/a" >"$dir/list.txt" || fail "bardump FOLDER failed"
[ "$(wc -l <"$dir/list.txt")" -eq 306 ] || fail "expected 306 securities"
printf '1\tPTT\tPTT PUBLIC COMPANY LIMITED\tD\t-1\t7\t20230102\t20241230\t521\n' >"$dir/want.txt"
head -n1 "$dir/list.txt" | cmp -s - "$dir/want.txt" || fail "first line: $(head -n1 "$dir/list.txt")"
grep -q "^5	KBANK	.*	I	5	8	" "$dir/list.txt" || fail "KBANK is not 5-minute intraday"
grep -q "^256	S0250	" "$dir/list.txt" || fail "F256 is not S0250"

"$bardump" "$dir/a" SCB 60 >"$dir/scb.csv" || fail "bardump SCB 60 failed"
[ "$(head -n1 "$dir/scb.csv")" = "date,time,open,high,low,close,volume,openinterest" ] ||
  fail "heading: $(head -n1 "$dir/scb.csv")"
sed -n 2p "$dir/scb.csv" | grep -Eq '^20230102,100000,[0-9.]+,[0-9.]+,[0-9.]+,[0-9.]+,[0-9]+,0$' ||
  fail "first bar: $(sed -n 2p "$dir/scb.csv")"

"$bardump" "$dir/a" SCB 5 >/dev/null 2>"$dir/err.txt" && fail "SCB 5 was found"
grep -q '^1603 ' "$dir/err.txt" || fail "error line: $(cat "$dir/err.txt")"
"$bardump" "$dir/none" 2>"$dir/err.txt" && fail "a missing folder was listed"
grep -q '^1617 ' "$dir/err.txt" || fail "error line: $(cat "$dir/err.txt")"
rm -rf "$dir"
echo "ok"
