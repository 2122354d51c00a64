# Shared by scripts/test and scripts/run: configuring and building the two trees, and a virtual
# display with the Windows tree's own Wine prefix. Only processes started here are ever stopped.

ML_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ML_BUILD=${ML_BUILD_DIR:-$ML_ROOT/build}
ML_HOST=$ML_BUILD/host
ML_WIN=$ML_BUILD/win
ML_JOBS=${ML_JOBS:-$(nproc)}
ml_xvfb_pid=

# ml_configure [cmake options...]: the options go to both trees.
ml_configure() {
  local host_log=$ML_BUILD/configure-host.log win_log=$ML_BUILD/configure-win.log
  mkdir -p "$ML_BUILD"
  cmake -S "$ML_ROOT" -B "$ML_HOST" -G Ninja "$@" >"$host_log" 2>&1 &
  local h=$!
  cmake -S "$ML_ROOT" -B "$ML_WIN" -G Ninja "$@" \
    -DCMAKE_TOOLCHAIN_FILE="$ML_ROOT/cmake/mingw-w64-x86_64.cmake" >"$win_log" 2>&1 &
  local w=$!
  local rc=0
  wait $h || { cat "$host_log"; rc=1; }
  wait $w || { cat "$win_log"; rc=1; }
  return $rc
}

# Starts Xvfb on a free display and exports DISPLAY; must come before any Wine process.
ml_start_display() {
  local dfile=$ML_BUILD/display.txt
  rm -f "$dfile"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  ml_xvfb_pid=$!
  local i
  for i in $(seq 100); do
    [ -s "$dfile" ] && break
    sleep 0.1
  done
  [ -s "$dfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$dfile")"
}

# Debian installs the Wine server outside PATH.
ml_wineserver() {
  local w
  for w in "$(command -v wineserver 2>/dev/null)" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
    [ -n "$w" ] && [ -x "$w" ] && { "$w" "$@"; return; }
  done
  echo "wineserver not found" >&2
  return 1
}

# The tests' prefix is the Windows tree's build/win/wineprefix; ML_WINEPREFIX names another one
# (scripts/run keeps its interactive program in a prefix of its own, which no test touches).
ml_wine_env() {
  export WINEPREFIX=${ML_WINEPREFIX:-$ML_WIN/wineprefix} WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# Starts the prefix's persistent wineserver (first, before anything else of the prefix).
ml_start_wineserver() {
  ml_wine_env
  mkdir -p "$WINEPREFIX"
  ml_wineserver -p 2>/dev/null || true
}

ml_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$WINEPREFIX ml_wineserver -k 2>/dev/null || true
  fi
  if [ -n "$ml_xvfb_pid" ]; then
    kill "$ml_xvfb_pid" 2>/dev/null || true
    ml_xvfb_pid=
  fi
}

# The files of the work tree outside build/ that git does not hold as they are (new, changed or
# ignored), one "XY path" line each.
ml_left_files() {
  git -C "$ML_ROOT" status --porcelain --ignored --untracked-files=all 2>/dev/null |
    grep -v -E '^.. "?build/' || true
}

# Holds the tests' prefix's desktop for the whole run (so that neither a test stopped for running
# too long nor the end of one test takes it down under another), and waits until it stands.
ml_start_desktop_keeper() {
  local keeper=$ML_WIN/tests/e2e/desktop_keeper.exe ready=$ML_WIN/desktop-keeper.ready
  [ -f "$keeper" ] || return 0
  rm -f "$ready"
  WINE_RUN_TIMEOUT=100000 "$ML_WIN/wine-run.sh" "$keeper" "Z:${ready//\//\\}" &
  local i
  for i in $(seq 1200); do
    [ -f "$ready" ] && return 0
    sleep 0.1
  done
  echo "the Wine desktop did not come up within 120 s" >&2
  return 1
}

ml_build() {
  cmake --build "$1" -j "$ML_JOBS" "${@:2}"
}

# The skipped tests of a ctest JUnit file (--output-junit), one "name: reason" line each; the
# reason is the line that follows GoogleTest's "Skipped" in the test's output.
ml_skipped_tests() {
  [ -f "$1" ] || return 0
  tr -d '\r' <"$1" | awk '
    /<testcase / { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7); skip = 0 }
    /<skipped/ { skip = 1; reason = "" }
    skip && want { reason = $0; want = 0 }
    skip && /: Skipped$/ { want = 1 }
    /<\/testcase>/ { if (skip) print name ": " reason; skip = 0; want = 0 }
  ' | sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g'
}

# Whether this run should have the shared sample folders: the folder the build reads them from
# exists, or the clone sits beside the shared folder it comes with (our build machines and CI).
# A clone on its own, without either, skips the tests that read them.
ml_sample_data_expected() {
  local fixtures
  fixtures=$(sed -n 's/^ML_FIXTURES_DIR:[A-Z]*=//p' "$ML_HOST/CMakeCache.txt" 2>/dev/null)
  [ -n "$fixtures" ] && [ -d "$fixtures" ] && return 0
  [ -d "$ML_ROOT/../shared" ]
}
