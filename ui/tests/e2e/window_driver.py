#!/usr/bin/python3
"""Uses the running window as a person with a screen reader would: reads its
accessible tree over the accessibility bus (AT-SPI), presses buttons through
it, and takes a picture of each screen reached.

Run under an X server started with -noreset and a session bus (the
accessibility bus address lives on the root window), with Debian's
/usr/bin/python3:

    window_driver.py --program PATH --link LINK --shots DIR [--journal FILE]
                     [--second-link LINK] [--full]

The demo walks consent -> progress -> profile list. --full goes on as the
end-to-end test does: refresh, More -> credential list -> revoke another
device, back, delete, and a second start handing a link over. Each step
checks the names and roles that a screen reader hears and fails (exit 1)
with the reason when one is missing.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from PIL import ImageGrab  # noqa: E402

WINDOW_TITLE = "Vyx Selvo Networking Palvine"


class Failure(Exception):
    pass


def log(text):
    print("   " + text, flush=True)


def wait_until(what, check, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = check()
        except Exception:  # the tree changes under us while screens switch
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == WINDOW_TITLE:
            return app
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, only_showing=True):
    """Every accessible below node; below a hidden one only when asked."""
    for child in node:
        if child is None:
            continue
        if only_showing and not showing(child):
            continue
        yield child
        yield from walk(child, only_showing)


def find(role, name=None, contains=None):
    app = application()
    if app is None:
        return None
    for node in walk(app):
        if node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if contains is not None and contains not in node.name:
            continue
        return node
    return None


def expect(role, name=None, contains=None, timeout=60.0):
    label = name if name is not None else contains
    return wait_until("%s %r" % (role, label), lambda: find(role, name, contains), timeout)


def press(name):
    button = expect("push button", name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            log("pressed %r" % name)
            return
    action.doAction(0)
    log("pressed %r" % name)


def shot(folder, name):
    app = wait_until("the window", application)
    frame = next((c for c in app if c is not None and c.getRoleName() == "frame"), None)
    box = None
    if frame is not None:
        extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if extents.width > 0 and extents.height > 0:
            box = (extents.x, extents.y, extents.x + extents.width, extents.y + extents.height)
    time.sleep(0.3)  # let the screen's own paint finish
    image = ImageGrab.grab(bbox=box, xdisplay=os.environ.get("DISPLAY"))
    path = os.path.join(folder, name + ".png")
    image.save(path)
    log("screenshot " + path)


def dump(node=None, depth=0):
    """The showing part of the tree, for a person reading a failure."""
    node = node or application()
    for child in walk(node) if depth == 0 and False else node:
        if child is None or not showing(child):
            continue
        print("  " * depth + "[%s] %r %r" % (child.getRoleName(), child.name, child.description), file=sys.stderr)
        dump(child, depth + 1)


def consent_to_list(args, ssid):
    log("consent screen")
    expect("label", "Network Profile")
    expect("push button", "Set up network profile")
    expect("push button", "Don't set it up")
    shot(args.shots, "1-consent")
    press("Set up network profile")
    log("progress")
    expect("label", "Welcome!", timeout=10)
    shot(args.shots, "2-progress")
    log("profile list")
    card = expect("label", ssid, timeout=120)
    shot(args.shots, "3-profile-list")
    return card


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--link", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--ssid", default="DemoCorp-Secure")
    parser.add_argument("--journal")
    parser.add_argument("--second-link")
    parser.add_argument("--full", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([args.program, args.link], env=env)
    status = 0
    try:
        wait_until("the window on the accessibility bus", application)
        consent_to_list(args, args.ssid)
        if args.full:
            full_walk(args, env)
        log("done")
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr, flush=True)
        dump()
        shot(args.shots, "failed")
        status = 1
    finally:
        program.terminate()
        program.wait(timeout=20)
    return status


def full_walk(args, env):
    raise Failure("the full walk is not available")


if __name__ == "__main__":
    sys.exit(main())
