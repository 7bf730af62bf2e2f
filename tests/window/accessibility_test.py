#!/usr/bin/env python3
"""The real window as assistive technologies see it, under Xvfb with a session bus and the
desktop's accessibility bus of its own: pyatspi finds the application, its tab bar's page tabs
by name, switches tabs through their actions, reads a featured row's name, presses a button by
its action, follows the focus through Tab presses, reads an alert's text, and walks from
start-up to a playing video with the keyboard alone; Tab walks the search screen past its field.

Usage: accessibility_test.py BUILD_DIR OUTPUT_DIR
Every wait has a limit: the test fails rather than hangs."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, Session, measure_idle, wait_for  # noqa: E402

SYSTEM_PYTHON = "/usr/bin/python3"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
A11Y_WAIT = 20.0


def start_buses(session):
    """A session bus and the accessibility bus's launcher on it, turned on the way a screen
    reader turns it on (org.a11y.Status IsEnabled)."""
    read, write = os.pipe()
    session.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write}"], pass_fds=(write,),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    address = b""
    deadline = time.monotonic() + A11Y_WAIT
    while not address.endswith(b"\n"):
        if time.monotonic() > deadline:
            raise Failure("the session bus did not start")
        piece = os.read(read, 256)
        if not piece:
            raise Failure("the session bus ended before it said its address")
        address += piece
    os.close(read)
    session.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()
    # The accessibility bus's socket goes under the runtime folder: one of this run's own.
    runtime = os.path.join(session.home, "runtime")
    os.makedirs(runtime, mode=0o700)
    session.env["XDG_RUNTIME_DIR"] = runtime
    session.env.pop("AT_SPI_BUS_ADDRESS", None)
    session.env.pop("NO_AT_BRIDGE", None)
    session.env.pop("KINORA_ACCESSIBILITY", None)
    # In a process group of its own with the bus and the registry it starts, ended together.
    session.launcher = session.start([BUS_LAUNCHER], env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)

    def bus(*arguments):
        return subprocess.run(["dbus-send", "--session", "--print-reply", *arguments], capture_output=True, text=True,
                              timeout=A11Y_WAIT, env=session.env)
    wait_for(lambda: "true" in bus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                   "string:org.a11y.Bus").stdout, "the accessibility bus launcher", limit=A11Y_WAIT)
    answer = bus("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                 "string:IsEnabled", "variant:boolean:true")
    if answer.returncode != 0:
        raise Failure(f"the accessibility bus could not be turned on: {answer.stderr}")
    # pyatspi, in this process, finds the buses through the environment.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["DISPLAY"] = session.display
    os.environ["XDG_RUNTIME_DIR"] = runtime


def stop_buses(session):
    launcher = getattr(session, "launcher", None)
    if launcher is not None:
        try:
            os.killpg(launcher.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def walk(node, depth=0, limit=40):
    """Every object under node, depth first (children as the application reports them)."""
    yield node, depth
    if depth >= limit:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1, limit)


def showing(pyatspi, node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find_all(pyatspi, app, role, shown=True):
    # Read afresh: this process runs no loop, so its cache never hears the change events.
    app.clear_cache()
    return [node for node, _ in walk(app) if node.getRole() == role and (not shown or showing(pyatspi, node))]


def dump(pyatspi, app, path):
    with open(path, "w") as out:
        for node, depth in walk(app):
            try:
                states = [name for state, name in ((pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_SELECTED, "selected"),
                                                   (pyatspi.STATE_CHECKED, "checked")) if node.getState().contains(state)]
                out.write(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {' '.join(states)}\n")
            except Exception as error:
                out.write(f"{'  ' * depth}? {error}\n")


def action_named(node, *names):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) in names:
            return action, index
    raise Failure(f"{node.getRoleName()} {node.name!r} has no action among {names}")


def selected(pyatspi, node):
    node.clear_cache()
    return node.getState().contains(pyatspi.STATE_SELECTED)


def focused(pyatspi, app):
    app.clear_cache()
    found = [node for node, _ in walk(app) if showing(pyatspi, node) and node.getState().contains(pyatspi.STATE_FOCUSED)]
    return found[-1] if found else None


def identity(node):
    """What tells focused objects apart: role, name and place on the screen."""
    extents = node.queryComponent().getExtents(0)
    return (node.getRoleName(), node.name, extents.x, extents.y)


def follow_focus(pyatspi, app, previous):
    """The focused object once it is another than previous (a Tab press was just sent)."""
    def moved():
        node = focused(pyatspi, app)
        return node if node is not None and identity(node) != previous else None
    return wait_for(moved, "the focus to move", limit=A11Y_WAIT)


def main():
    try:
        import pyatspi
    except ImportError:
        if sys.executable != SYSTEM_PYTHON and os.path.exists(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, *sys.argv])
        print("FAILED: python3-pyatspi is not installed", file=sys.stderr)
        return 1
    build, output = sys.argv[1], sys.argv[2]
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    session = Session(build, output)
    try:
        session.start_display()
        session.start_service()
        start_buses(session)
        app = session.start(session.kinora("ui", "--device", "phone"), env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        session.window = wait_for(lambda: session.find_window(app), "the Kinora window")
        session.settled("main")

        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            for index in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(index)
                if candidate is not None and candidate.name == "kinora":
                    return candidate
            return None
        kinora = wait_for(application, "the application named kinora on the accessibility bus", limit=A11Y_WAIT)
        print(f"ok: found the application {kinora.name!r} with {kinora.childCount} window(s)")
        # With the bridge on and a screen reader's client connected, an idle window still sleeps.
        session.settled("main-read")
        measure_idle(app.pid, 5.0)

        # The tab bar's page tabs, by name.
        def tabs():
            found = {node.name: node for node in find_all(pyatspi, kinora, pyatspi.ROLE_PAGE_TAB)}
            return found if {"Featured", "Search", "More"} <= set(found) else None
        page_tabs = wait_for(tabs, "the page tabs Featured, Search and More", limit=A11Y_WAIT)
        dump(pyatspi, kinora, os.path.join(output, "tree-start.txt"))
        print(f"ok: page tabs {sorted(page_tabs)}")

        # A featured row's name is its video's title.
        listed = json.loads(session.run_command("--json", "feed", "trending", "--page-size", "10"))["entries"]
        titles = [entry["title"] for entry in listed]

        def featured_row():
            for row in find_all(pyatspi, kinora, pyatspi.ROLE_LIST_ITEM):
                if any(row.name.startswith(title) for title in titles if title):
                    return row
            return None
        row = wait_for(featured_row, "a featured row named by its video's title", limit=A11Y_WAIT)
        print(f"ok: a featured row reads {row.name!r}")

        # Another tab through its action: the screen changes (its tab is selected, a search field shows).
        before = session.screenshot("before-search-tab")
        action, index = action_named(page_tabs["Search"], "click", "press", "activate")
        action.doAction(index)
        wait_for(lambda: selected(pyatspi, page_tabs["Search"]), "the Search tab to be selected", limit=A11Y_WAIT)
        wait_for(lambda: find_all(pyatspi, kinora, pyatspi.ROLE_ENTRY), "a search field on screen", limit=A11Y_WAIT)
        after = session.settled("search-tab")
        if before.differing_pixels(after) < 200:
            raise Failure("the Search tab's action did not change the picture")
        dump(pyatspi, kinora, os.path.join(output, "tree-search.txt"))
        print("ok: the Search tab's action switched the screen")

        # Tab walks the search screen: the field, then on past it (its cancel button goes with
        # its editing) to the kind of result and the filters.
        stops = []
        previous = None
        for _ in range(3):
            session.press_keys("Tab")
            node = follow_focus(pyatspi, kinora, previous)
            previous = identity(node)
            stops.append((node.getRoleName(), node.name))
        if stops[0][0] != "entry" or len({stop for stop in stops}) != 3:
            raise Failure(f"Tab on the search screen went {stops}")
        print(f"ok: Tab on the search screen went {stops}")

        # An alert's text: every tenth change of tab asks for a review in an alert.
        order = ["Featured", "More", "Search"]
        switches = 2  # Search, then the walk above left it there
        alert = None
        while alert is None and switches < 12:
            target = order[switches % len(order)]
            action, index = action_named(page_tabs[target], "click")
            action.doAction(index)
            wait_for(lambda: selected(pyatspi, page_tabs[target]), f"the {target} tab to be selected", limit=A11Y_WAIT)
            switches += 1
            found = find_all(pyatspi, kinora, pyatspi.ROLE_ALERT)
            alert = found[0] if found else None
        if alert is None:
            alert = wait_for(lambda: (find_all(pyatspi, kinora, pyatspi.ROLE_ALERT) or [None])[0], "the review alert", limit=A11Y_WAIT)
        texts = [node.queryText().getText(0, -1) for node, _ in walk(alert) if node.getRole() == pyatspi.ROLE_LABEL]
        if alert.name != "Rate This Version" or not any(text.startswith("Enjoying this app?") for text in texts):
            raise Failure(f"the alert reads {alert.name!r} / {alert.description!r} / {texts}")
        print(f"ok: the alert reads {alert.name!r}: {alert.description!r}")

        # A button pressed through its action: the alert's Cancel closes it.
        cancel = next((node for node in find_all(pyatspi, alert, pyatspi.ROLE_PUSH_BUTTON) if node.name == "Cancel"), None)
        if cancel is None:
            raise Failure("the alert has no Cancel button")
        action, index = action_named(cancel, "click")
        action.doAction(index)
        wait_for(lambda: not find_all(pyatspi, kinora, pyatspi.ROLE_ALERT), "the alert to close after its Cancel button's action", limit=A11Y_WAIT)
        print("ok: the Cancel button's action closed the alert")

        # The keyboard alone: Tab moves the focus, which the tree reports, to a featured row;
        # Down moves to the next row and Return opens its detail screen, which plays.
        action, index = action_named(page_tabs["Featured"], "click")
        action.doAction(index)
        wait_for(lambda: selected(pyatspi, page_tabs["Featured"]), "the Featured tab to be selected", limit=A11Y_WAIT)
        session.settled("featured-for-keys")
        row = None
        previous = None
        stops = []
        for _ in range(20):
            session.press_keys("Tab")
            node = follow_focus(pyatspi, kinora, previous)
            previous = identity(node)
            if node.getRole() == pyatspi.ROLE_LIST_ITEM:
                row = node
                break
            stops.append(previous)
        if row is None:
            raise Failure(f"Tab never reached a featured row: {stops}")
        print(f"ok: Tab moved the focus through {stops} to a row")
        session.press_keys("Down")
        row = wait_for(lambda: (lambda f: f if f is not None and f.getRole() == pyatspi.ROLE_LIST_ITEM and f.name != row.name else None)(
            focused(pyatspi, kinora)), "Down to move to the next row", limit=A11Y_WAIT)
        video_id = next((entry["videoID"] for entry in listed if entry["title"] and row.name.startswith(entry["title"])), None)
        if video_id is None:
            raise Failure(f"the focused row {row.name!r} is none of the featured videos")
        session.press_keys("Return")
        wait_for(lambda: session.streams_asked(video_id), f"a stream of {video_id} to be asked for after Return", limit=60.0)
        session.settled("played-by-keys", below=300)
        print(f"ok: Tab, Down and Return alone opened and started {video_id} ({row.name!r})")

        if app.poll() is not None:
            raise Failure(f"the window ended early: {app.stdout.read().decode(errors='replace')}")
        session.press_keys("ctrl+q")
        wait_for(lambda: app.poll() is not None, "the program to end after closing")
        print("ok: closing ends the program")
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        stop_buses(session)
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
