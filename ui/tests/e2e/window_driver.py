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


def wait_until(what, check, timeout=60.0, interval=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = check()
        except Exception:  # the tree changes under us while screens switch
            value = None
        if value:
            return value
        time.sleep(interval)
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
    """Every accessible below node; below a hidden one only when asked. Nodes
    that go away while the screens switch are skipped."""
    try:
        children = [child for child in node if child is not None]
    except Exception:
        return
    for child in children:
        if only_showing and not showing(child):
            continue
        yield child
        yield from walk(child, only_showing)


def role_and_name(node):
    try:
        return node.getRoleName(), node.name
    except Exception:
        return None, None


def find(role, name=None, contains=None):
    app = application()
    if app is None:
        return None
    for node in walk(app):
        node_role, node_name = role_and_name(node)
        if node_role != role or node_name is None:
            continue
        if name is not None and node_name != name:
            continue
        if contains is not None and contains not in node_name:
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


def click(node, what):
    """A mouse click in the middle of the node, as a person would."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    log("clicked %s" % what)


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
    try:
        children = [child for child in node if child is not None and showing(child)]
    except Exception:
        return
    for child in children:
        try:
            print("  " * depth + "[%s] %r %r" % (child.getRoleName(), child.name, child.description), file=sys.stderr)
        except Exception:
            continue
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


def find_in(root, role, name):
    for node in walk(root):
        if role_and_name(node) == (role, name):
            return node
    return None


def focused():
    for node in walk(application()):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            continue
    return None


def describe(node):
    """Role and name of the node and of its ancestors, for telling nodes apart."""
    parts = []
    while node is not None and len(parts) < 6:
        role, name = role_and_name(node)
        if role is None:
            break
        parts.append("%s %r" % (role, name))
        try:
            node = node.parent
        except Exception:
            break
    return " < ".join(parts)


def settled_focus():
    """The focused node once the focus has stayed put for a second."""
    last, since = None, time.monotonic()
    end = since + 20
    while time.monotonic() < end:
        node = focused()
        now = describe(node) if node is not None else None
        if now != last:
            last, since = now, time.monotonic()
        elif now is not None and time.monotonic() - since >= 1.0:
            return node
        time.sleep(0.1)
    raise Failure("the focus did not settle (last on %s)" % last)


def within(node, name_part):
    """The node or one of its ancestors is named with name_part."""
    while node is not None:
        if name_part in (role_and_name(node)[1] or ""):
            return True
        try:
            node = node.parent
        except Exception:
            return False
    return False


def press_in(root_name, button):
    """Presses a button of the panel whose spoken name starts with root_name."""
    panel = expect("filler", contains=root_name)
    target = wait_until("%r in the panel" % button, lambda: find_in(panel, "push button", button))
    target.queryAction().doAction(0)
    log("pressed %r in %r" % (button, root_name.strip()))


def central_name():
    app = application()
    frame = next(c for c in app if c is not None and c.getRoleName() == "frame")
    return frame[0].name if frame.childCount else ""


def journal_methods(path):
    if not path or not os.path.exists(path):
        return []
    with open(path) as journal:
        return [json.loads(line).get("method", "") for line in journal if line.strip()]


def no_markup_spoken():
    """What a screen reader says is plain text: no tooltip HTML in a description."""
    for node in walk(application()):
        try:
            role, name, description = node.getRoleName(), node.name or "", node.description or ""
        except Exception:
            continue
        if "<" in description or "<p>" in name:
            raise Failure("markup reaches the screen reader: %s %r %r" % (role, name, description))


def on_screen(node):
    """Showing, and with room on the screen: a panel hidden a moment ago may still say it shows."""
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return False
    return showing(node) and extents.width > 0 and extents.height > 0


def card_options():
    options = find("filler", contains="Refresh button")
    if options is None:
        return None
    buttons = [find_in(options, "push button", name) for name in ("Refresh", "Delete", "More")]
    return options if all(b is not None and on_screen(b) for b in buttons) else None


def settled(check, quiet=1.0, timeout=30.0):
    """The check's answer once it has stayed the same for `quiet` seconds (cards slide)."""
    end = time.monotonic() + timeout
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        try:
            value = bool(check())
        except Exception:  # the tree changed under the check: not settled yet
            last, since = None, time.monotonic()
            time.sleep(0.1)
            continue
        if value != last:
            last, since = value, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return value
        time.sleep(0.1)
    raise Failure("the window did not settle")


def open_card(ssid):
    card = expect("frame", contains=ssid + ". ")
    settled(card_options)
    if "Press space or enter" not in (card.description or ""):
        raise Failure("the card does not say how to open it: %r" % card.description)
    for _ in range(3):
        if card_options():
            return
        click(card, "the card " + ssid)
        try:
            wait_until("the card's options", card_options, timeout=5)
            return
        except Failure:
            pass
    raise Failure("the card's options do not show")


def full_walk(args, env):
    no_markup_spoken()
    open_card(args.ssid)
    shot(args.shots, "4-card-options")
    no_markup_spoken()

    log("refresh")
    before = journal_methods(args.journal).count("delete_network")
    press_in("Refresh button", "Refresh")
    wait_until("the refresh's removal of the old connection",
               lambda: journal_methods(args.journal).count("delete_network") > before, timeout=60)
    wait_until("the refresh's announcement", lambda: central_name() == "profile refreshed. ", timeout=60)
    expect("label", contains="Your device will try to reconnect")
    expect("frame", contains=args.ssid + ". ")
    shot(args.shots, "5-refreshed")

    log("More: the credential list")
    open_card(args.ssid)
    press_in("Refresh button", "More")
    expect("label", "Network Credentials", timeout=30)
    listed = time.monotonic()
    expect("frame", contains="This laptop")
    other = expect("frame", contains="Alice's phone")
    order = [name for role, name in map(role_and_name, walk(application()))
             if role == "frame" and ("This laptop" in name or "Alice's phone" in name)]
    if not order or "This laptop" not in order[0]:
        raise Failure("this device's credential is not listed first")
    shot(args.shots, "6-credential-list")

    log("revoke another device")
    click(other, "Alice's phone")
    expect("push button", "Revoke")
    press("Revoke")
    panel = expect("filler", contains="Revoke Device?")
    shot(args.shots, "7-revoke-panel")
    # The list's own reading, due 8 s after it showed, gives way to the open
    # question: the focus stays in the panel.
    time.sleep(max(0.0, listed + 9.0 - time.monotonic()))
    holder = focused()
    if not within(holder, "Revoke Device?"):
        raise Failure("the focus left the open question for %r" % (role_and_name(holder),))
    # Clicked with the mouse where it shows: nothing lies above it.
    click(wait_until("the question's Revoke", lambda: find_in(panel, "push button", "Revoke")), "the question's Revoke")
    # Said once: the panel carries it until the list's reload, 250 ms later,
    # gives the spinner's focus back to the panel.
    wait_until("the revocation's announcement", lambda: central_name() == "Revoked certificate. ", timeout=60,
               interval=0.01)
    revoked = time.monotonic()
    expect("label", "Network Credentials")
    # The list reloads once, a moment later, under the spinner.
    time.sleep(2.0)
    expect("frame", contains="This laptop")
    shot(args.shots, "8-revoked")

    log("the list's late reading gives way to the place the person moved to")
    # The list's reading, due 8 s after the revocation, would take the focus
    # back to the screen; the person has opened this device's card meanwhile.
    laptop = expect("frame", contains="This laptop")
    click(laptop, "This laptop")
    wait_until("the card's Revoke", lambda: on_screen(expect("push button", "Revoke", timeout=5)), timeout=10)
    moved_to = settled_focus()
    time.sleep(max(0.0, revoked + 9.5 - time.monotonic()))
    holder = settled_focus()
    if holder is None or describe(holder) != describe(moved_to):
        raise Failure("the late reading took the focus: %s, not %s" % (describe(holder), describe(moved_to)))
    log("focus kept on %s" % describe(holder))

    log("back and delete")
    press("Back")
    if settled(lambda: find("label", "Network Credentials")):
        raise Failure("Back left the credential list showing")
    if central_name():
        raise Failure("the panel still carries an earlier result: %r" % central_name())
    open_card(args.ssid)
    before = journal_methods(args.journal).count("delete_network")
    press_in("Refresh button", "Delete")
    expect("filler", contains="Delete Profile?")
    shot(args.shots, "9-delete-panel")
    press_in("Delete Profile?", "Delete")
    wait_until("the deletion's announcement", lambda: central_name() == "Profile deleted. ", timeout=60)
    wait_until("the card to go", lambda: find("frame", contains=args.ssid + ". ") is None, timeout=30)
    if journal_methods(args.journal).count("delete_network") <= before:
        raise Failure("the local network service was not asked to delete the connection")
    shot(args.shots, "10-deleted")

    if args.second_link:
        log("a second start hands its link over")
        second = subprocess.run([args.program, args.second_link], env=env, timeout=60)
        if second.returncode != 2:
            raise Failure("the second start ended with %d, not 2" % second.returncode)
        expect("push button", "Set up network profile", timeout=30)
        expect("label", "Network Profile")
        shot(args.shots, "11-second-start")
    no_markup_spoken()


if __name__ == "__main__":
    sys.exit(main())
