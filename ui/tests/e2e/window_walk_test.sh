#!/usr/bin/env bash
# The whole window against the real engine, used as a person with a screen
# reader would: the program with a selvodp: link to the local test service
# (with the local network service stand-in and the NetworkManager mock), then
# consent -> progress -> profile list, refresh, More -> credential list ->
# revoke another device, delete, and a second start handing its link over,
# read and pressed over the accessibility bus. Pictures of each screen go to
# <build dir>/ui-walk.
# Usage: window_walk_test.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)
cd "$source_dir"
work=$(mktemp -d /tmp/palvine-walk-XXXXXX)
peer_build=$build_dir
source scripts/peers.sh
cleanup() {
  local status=$?
  stop_peers
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
start_peers "$work" ui/tests/e2e/walk_organisation.json
rm -rf "$build_dir/ui-walk"
HOME="$work/home" with_accessible_display /usr/bin/python3 ui/tests/e2e/window_driver.py \
  --program "$build_dir/ui/palvine" --link "$peer_link" --second-link "$peer_link" --full \
  --journal "$work/srv/journal.jsonl" --shots "$build_dir/ui-walk"
echo "window walk: 1 passed, 0 failed"
