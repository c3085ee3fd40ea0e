#!/usr/bin/env bash
# Installs the program into a temporary prefix that is also the desktop's
# XDG_DATA_HOME and checks that the desktop hands selvodp: links to it: the
# desktop file validates, the scheme's default handler is our file, and
# xdg-open starts the installed program, which passes the link to the window
# that is already running.
# Usage: desktop_integration_test.sh <build dir>
set -euo pipefail
build=$1
# xdg-open hands a scheme to its registered program only on a display.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"; fi
work=$(mktemp -d /tmp/palvine-desktop-XXXXXX)
running=""
cleanup() {
  local status=$?
  if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; wait "$running" 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/local
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop=$prefix/share/applications/palvine.desktop
[ -x "$prefix/bin/palvine" ] || fail "the program was not installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/palvine.svg" ] || fail "the icon was not installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"

# A desktop of its own: nothing of the machine's desktop settings takes part.
export HOME=$work/home XDG_DATA_HOME=$prefix/share XDG_CONFIG_HOME=$work/config
export XDG_DATA_DIRS=$work/none XDG_CONFIG_DIRS=$work/none XDG_CURRENT_DESKTOP= DE=
export PATH=$prefix/bin:$PATH QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY BROWSER
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
update-desktop-database "$prefix/share/applications"
grep -q '^x-scheme-handler/selvodp=palvine.desktop' "$prefix/share/applications/mimeinfo.cache" ||
  fail "update-desktop-database did not register the scheme"
handler=$(xdg-mime query default x-scheme-handler/selvodp)
[ "$handler" = palvine.desktop ] || fail "xdg-mime names '$handler' as the handler"

# The running window, started as the desktop would start it without a link;
# its trace tells when it took the link over.
QT_LOGGING_RULES=palvine.window.debug=true palvine >"$work/first.out" 2>&1 &
running=$!
log=$HOME/.selvo-palvine/ui.log
for _ in $(seq 1 600); do
  grep -q "First instance." "$log" 2>/dev/null && break
  kill -0 "$running" 2>/dev/null || fail "the first start ended: $(cat "$work/first.out")"
  sleep 0.05
done
grep -q "First instance." "$log" || fail "the first start did not take the instance"

link='selvodp:provision?t=desktop-check&url=https://127.0.0.1:9/api'
status=0
xdg-open "$link" >"$work/second.out" 2>&1 || status=$?
# The second start hands its link over and ends with 2, which xdg-open reports
# as its own 4 (the program it started did not end with 0).
[ "$status" = 4 ] || fail "xdg-open ended with $status: $(cat "$work/second.out")"
grep -q "Found another instance" "$log" || fail "xdg-open did not start the installed program"
for _ in $(seq 1 600); do
  grep -q "palvine: link taken over" "$work/first.out" && break
  sleep 0.05
done
grep -q "palvine: link taken over" "$work/first.out" || fail "the running window did not take the link"
kill -0 "$running" 2>/dev/null || fail "the running window ended"
echo "desktop integration: 1 passed, 0 failed"
