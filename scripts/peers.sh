# Sourced by the demo and the window's end-to-end test: starts the local peers
# in a work folder and stops them again.
#   start_peers <work folder> <scenario file>
# starts the provisioning + EST test service with that organisation, the
# stand-in of the privileged local network service and a NetworkManager mock
# (one Ethernet and one Wi-Fi device) on a private system bus. It sets
# peer_base (the service's address) and peer_link (a selvodp: link to it),
# exports what the engine needs to reach them, and records every process in
# peer_pids for stop_peers. Needs a built palvine-netservice in $peer_build
# (default build/); run from the source folder.
peer_pids=()
peer_build=${peer_build:-build}
peer_py=/usr/bin/python3

peer_wait_for() {  # peer_wait_for <what> <command…>
  local what=$1; shift
  for _ in $(seq 1 400); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "$what did not start" >&2
  return 1
}

stop_peers() {
  local pid
  for pid in "${peer_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${peer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  peer_pids=()
}

start_peers() {
  local work=$1 scenario=$2
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
  mkdir -p "$work/svc" "$work/srv" "$work/bus" "$work/home"
  cp "$scenario" "$work/svc/scenario.json"
  $peer_py tests/peers/provisioning_service.py --dir "$work/svc" >"$work/svc/out.log" 2>&1 &
  peer_pids+=($!)
  peer_wait_for "the provisioning service" test -s "$work/svc/ready.json" || return 1
  peer_base=$($peer_py -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' "$work/svc/ready.json")

  "$peer_build"/tests/peers/netservice/palvine-netservice -dir "$work/srv" -journal "$work/srv/journal.jsonl" \
    >"$work/srv/out.log" 2>&1 &
  peer_pids+=($!)
  peer_wait_for "the local network service" test -s "$work/srv/service.rpc_lock" || return 1

  cat >"$work/bus/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --nofork --config-file="$work/bus/bus.conf" >"$work/bus/out.log" 2>&1 &
  peer_pids+=($!)
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus/socket"
  peer_wait_for "the private bus" test -S "$work/bus/socket" || return 1
  $peer_py -m dbusmock --template networkmanager >"$work/bus/mock.log" 2>&1 &
  peer_pids+=($!)
  peer_wait_for "the NetworkManager mock" peer_nm_call /org/freedesktop/NetworkManager \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.NetworkManager string:Version || return 1
  local device path
  for device in "AddEthernetDevice eth0 52:54:00:12:34:56" "AddWiFiDevice wlan0 52:54:00:ab:cd:ef"; do
    set -- $device
    path=$(peer_nm_call /org/freedesktop org.freedesktop.DBus.Mock."$1" string:"$2" string:"$2" int32:100 |
      sed -n 's/.*string "\(.*\)"/\1/p')
    peer_nm_call "$path" org.freedesktop.DBus.Mock.AddProperty string:org.freedesktop.NetworkManager.Device \
      string:HwAddress variant:string:"$3" >/dev/null
  done

  peer_link=$($peer_py - "$peer_base" <<'PY'
import base64, json, sys
payload = json.dumps({"token": "demo-one-time-token", "config_endpoint": sys.argv[1] + "/config"})
data = base64.b64encode(payload.encode()).decode().rstrip("=").replace("+", "%2B")
print("selvodp://provision?data=" + data)
PY
)
  export SSL_CERT_FILE="$work/svc/ca.pem" SELVO_PALVINE_SERVICE_DIR="$work/srv"
}

peer_nm_call() { dbus-send --system --print-reply --dest=org.freedesktop.NetworkManager "$@"; }

# Runs a command on a virtual X server of its own with a session bus and the
# accessibility bus, as a desktop with a screen reader has them. -noreset:
# the accessibility bus address lives on the root window, and a server reset
# when the first client leaves would lose it. The registry daemon started by
# the launcher announces itself on standard output: not part of any report.
with_accessible_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset" \
    dbus-run-session -- bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null & exec "$@"' _ "$@" \
    2> >(grep -v -e "^dbus-daemon" -e "XDG_RUNTIME_DIR" >&2)
}
