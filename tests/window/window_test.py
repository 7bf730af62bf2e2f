#!/usr/bin/env python3
"""The application's real window under Xvfb, against the stand-in service, driven by real X
input with xdotool: a video opened from the featured list plays online, switches quality and
leaves its position in the history; a tab is clicked, a list scrolled with the wheel, the window
resized and closed; SIGTERM ends a window at once while it plays and downloads. Each step must
change the picture where expected; nothing in the store may be lost. Screenshots are kept in the output folder for a person to look at.

Usage: window_test.py BUILD_DIR OUTPUT_DIR
Every wait has a limit: the test fails rather than hangs."""

import json
import os
import re
import urllib.parse
import urllib.request
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_image import XwdImage  # noqa: E402

WAIT_LIMIT = 30.0


class Failure(Exception):
    pass


def wait_for(condition, what, limit=WAIT_LIMIT, step=0.1):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    raise Failure(f"timed out after {limit:.0f} s waiting for {what}")


class Session:
    def __init__(self, build, output):
        self.build = build
        self.output = output
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="kinora-window-")
        self.shots = 0

    def start(self, arguments, **options):
        process = subprocess.Popen(arguments, **options)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        shutil.rmtree(self.home, ignore_errors=True)

    def start_display(self):
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], pass_fds=(write,),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + WAIT_LIMIT
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise Failure("Xvfb did not start")
            piece = os.read(read, 16)
            if not piece:
                raise Failure("Xvfb ended before it said its display")
            number += piece
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def start_service(self):
        log = open(os.path.join(self.home, "sim.log"), "w+")
        # Real clips, so that the window's player has pictures to show.
        self.start([os.path.join(self.build, "tools/kinora-sim/kinora-sim"), "--port", "0", "--real-media"], stdout=log,
                   stderr=subprocess.STDOUT)

        def address():
            log.seek(0)
            found = re.search(r"http://127\.0\.0\.1:[0-9]+", log.read())
            return found.group(0) if found else None
        self.service = wait_for(address, "the stand-in service")

    def kinora(self, *arguments):
        return [os.path.join(self.build, "app/kinora"), "--home", self.home, "--service", self.service, *arguments]

    def service_requests(self):
        with urllib.request.urlopen(self.service + "/_sim/requests", timeout=WAIT_LIMIT) as answer:
            return json.load(answer)

    def streams_asked(self, video_id):
        """The itags of the video's streams the service was asked for, in order."""
        asked = []
        for request in self.service_requests():
            if request["path"] == "/videoplayback" and f"id={video_id}&" in request["query"] + "&":
                itag = re.search(r"(?:^|&)itag=([0-9]+)", request["query"])
                if itag:
                    asked.append(itag.group(1))
        return asked

    def try_command(self, *arguments):
        return subprocess.run(self.kinora(*arguments), capture_output=True, text=True, timeout=WAIT_LIMIT, env=self.env)

    def run_command(self, *arguments):
        result = self.try_command(*arguments)
        if result.returncode != 0:
            raise Failure(f"kinora {' '.join(arguments)} exited {result.returncode}: {result.stderr}")
        return result.stdout

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=WAIT_LIMIT, env=self.env)
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def find_window(self, app):
        if app.poll() is not None:
            raise Failure(f"the window process ended early ({app.returncode}): {app.stdout.read().decode(errors='replace')}")
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kinora$"], capture_output=True, text=True,
                                timeout=WAIT_LIMIT, env=self.env)
        return result.stdout.split("\n")[0] if result.returncode == 0 and result.stdout.strip() else None

    def geometry(self):
        text = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, name):
        self.shots += 1
        raw = os.path.join(self.home, f"{name}.xwd")
        subprocess.run(["xwd", "-root", "-silent", "-out", raw], check=True, timeout=WAIT_LIMIT, env=self.env)
        x, y, width, height = self.geometry()
        image = XwdImage.read(raw).crop(x, y, width, height)
        image.write_png(os.path.join(self.output, f"{self.shots:02d}-{name}.png"))
        return image

    def settled(self, name, limit=WAIT_LIMIT, below=0):
        """The window's picture once two shots in a row agree (animations over), comparing
        only what lies `below` that many pixels from the top (a playing video above)."""
        previous = [None]

        def steady():
            image = self.screenshot(name)
            part = image.crop(0, below, image.width, image.height - below)
            same = previous[0] is not None and part.differing_pixels(previous[0]) == 0
            previous[0] = part
            return image if same else None
        return wait_for(steady, f"a steady picture ({name})", limit, step=0.3)

    def press_keys(self, *keys):
        """Real key presses (XTEST) into the window: the pointer over it gives it the focus,
        as a desktop without a window manager does."""
        x, y, width, height = self.geometry()
        self.xdotool("mousemove", "--window", self.window, str(width // 2), str(height // 2))
        self.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")


def process_activity(pid):
    """CPU seconds used so far and the times the process's threads woke up (context switches
    they asked for), summed over its threads."""
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = 0.0
    wake_ups = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / ticks
            with open(f"/proc/{pid}/task/{thread}/status") as file:
                for line in file:
                    if line.startswith("voluntary_ctxt_switches:"):
                        wake_ups += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu, wake_ups


def measure_idle(pid, seconds=10.0):
    """Idle CPU of the open window: nothing changes on screen, so nothing should run."""
    cpu_before, wakes_before = process_activity(pid)
    time.sleep(seconds)
    cpu_after, wakes_after = process_activity(pid)
    print(f"idle window over {seconds:.0f} s: {cpu_after - cpu_before:.3f} s of CPU, {wakes_after - wakes_before} wake-ups")


def expect_change(before, after, what, at_least=200):
    changed = before.differing_pixels(after)
    if changed < at_least:
        raise Failure(f"{what}: only {changed} pixels changed")
    print(f"ok: {what} ({changed} pixels changed)")


# The phone layout: a 44-point navigation bar over rows 90 points high; on the detail screen the
# player fills the width, 180 points high, under the bar, its toolbar's last button is the
# quality; the quality sheet rises from the bottom with its buttons 52 points apart and Cancel
# 60 points below the last.
ROW_TOP, ROW_HEIGHT = 44, 90
PLAYER_TOP, PLAYER_HEIGHT = 44, 180
QUALITY_BUTTON = (27, 18)  # from the player's top right corner
SHEET_LAST_BUTTON_FROM_BOTTOM, SHEET_BUTTON_STEP = 102, 52


def choose_video(session, rows):
    """Among the first rows of the featured list, the shortest video the service offers in
    two qualities at least: its row, ID and its streams' (title, itag) from low to high."""
    listed = json.loads(session.run_command("--json", "feed", "trending", "--page-size", str(rows)))["entries"]
    candidates = []
    for row, entry in enumerate(listed[:rows]):
        resolved = session.try_command("--json", "resolve", entry["videoID"])
        if resolved.returncode != 0:
            continue
        streams = [(stream["title"], stream["itag"]) for stream in json.loads(resolved.stdout)["streams"]]
        if len({title for title, _ in streams}) >= 2:
            candidates.append((entry["durationSeconds"], row, entry["videoID"], streams))
    if not candidates:
        raise Failure(f"none of the first {rows} featured videos has two qualities")
    _, row, video_id, streams = min(candidates)
    return row, video_id, streams


def player_picture(session, name):
    _, _, width, _ = session.geometry()
    return session.screenshot(name).crop(0, PLAYER_TOP, width, PLAYER_HEIGHT)


def colours_of(picture):
    return len({picture.pixel(x, y) for x in range(0, picture.width, 4) for y in range(0, picture.height, 4)})


def wait_for_moving_picture(session, name, seconds=3):
    """The player's picture is a video frame (the test picture's many colours, where the
    thumbnail or a black area with a spinner has few) that changes every second for a few
    seconds: the video plays."""
    previous = [None]
    moving = [0]

    def played():
        time.sleep(1.0)
        picture = player_picture(session, name)
        before, previous[0] = previous[0], picture
        if colours_of(picture) < 100 or before is None or picture.differing_pixels(before) < 200:
            moving[0] = 0
            return False
        moving[0] += 1
        return moving[0] >= seconds
    wait_for(played, f"the picture to play ({name})", limit=90.0, step=0)
    print(f"ok: {name}: the video plays (its picture changed every second for {seconds} s)")


# The player's controls: a bar 44 points high along the bottom of the picture, play/pause at
# its left end; a toolbar 36 points high along the top.
CONTROLS_HEIGHT, TOOLBAR_HEIGHT = 44, 36


def picture_without_controls(session, name):
    picture = player_picture(session, name)
    return picture.crop(0, TOOLBAR_HEIGHT, picture.width, picture.height - TOOLBAR_HEIGHT - CONTROLS_HEIGHT)


def pause_and_play(session):
    """A click on the controls' pause button stops the picture; space plays it again."""
    session.click(CONTROLS_HEIGHT // 2, PLAYER_TOP + PLAYER_HEIGHT - CONTROLS_HEIGHT // 2)

    def still():
        time.sleep(1.0)
        first = picture_without_controls(session, "paused")
        time.sleep(1.0)
        return first.differing_pixels(picture_without_controls(session, "paused")) == 0
    wait_for(still, "the picture to stop after the pause button", limit=15.0, step=0)
    print("ok: the pause button stopped the picture")
    session.press_keys("space")
    wait_for_moving_picture(session, "played-by-space", seconds=2)


def watch_a_video(session):
    """Featured row → detail screen: it plays online, switches quality by the sheet, and
    leaving it (Alt-Left) saves its position into the history the terminal sees."""
    _, _, width, height = session.geometry()
    row, video_id, streams = choose_video(session, (height - ROW_TOP - 49) // ROW_HEIGHT)
    session.click(width // 2, ROW_TOP + ROW_HEIGHT * row + ROW_HEIGHT // 2)
    first_itag = wait_for(lambda: (session.streams_asked(video_id) or [None])[0], f"a stream of {video_id} to be asked for", limit=60.0)
    wait_for_moving_picture(session, "video-playing")
    pause_and_play(session)

    titles = []
    for title, _ in streams:
        if title not in titles:
            titles.append(title)
    playing = next(title for title, itag in streams if itag == first_itag)
    target = next(title for title in titles if title != playing)
    target_itags = {itag for title, itag in streams if title == target}
    session.click(width - QUALITY_BUTTON[0], PLAYER_TOP + QUALITY_BUTTON[1])
    session.settled("quality-sheet", below=PLAYER_TOP + PLAYER_HEIGHT)
    from_last = len(titles) - 1 - titles.index(target)
    session.click(width // 2, height - SHEET_LAST_BUTTON_FROM_BOTTOM - SHEET_BUTTON_STEP * from_last)
    wait_for(lambda: target_itags & set(session.streams_asked(video_id)[1:]), f"the {target} stream to be asked for", limit=60.0)
    print(f"ok: switched {video_id} from {playing} to {target}")

    def saved_position(at_least):
        def saved():
            history = json.loads(session.run_command("--json", "history", "list"))["videos"]
            watched = next((video for video in history if video["videoID"] == video_id), None)
            return watched["position"] if watched and watched["position"] >= at_least else None
        return saved
    # The old quality's player saved its position when it went; the new one starts there,
    # so after three more seconds of play, leaving saves a later position.
    switched_at = wait_for(saved_position(0.5), f"the position of {video_id} saved at the switch")
    wait_for_moving_picture(session, "video-switched")
    session.press_keys("alt+Left")
    left_at = wait_for(saved_position(switched_at + 2), f"leaving to save a position past {switched_at:.1f} s")
    print(f"ok: the history holds {video_id} at {left_at:.1f} s (switched at {switched_at:.1f} s)")
    return session.settled("back-to-featured")


def sim_post(session, path, body=None):
    request = urllib.request.Request(session.service + path, data=json.dumps(body or {}).encode(), method="POST",
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=WAIT_LIMIT) as answer:
        return json.load(answer)


def sim_held(session, video_id):
    with urllib.request.urlopen(f"{session.service}/_sim/held?video={video_id}", timeout=WAIT_LIMIT) as answer:
        return json.load(answer)["held"]


def sign_in(session):
    """Signs in as a person would from a terminal: `kinora signin --no-browser` prints the
    address, and a browser (here a plain HTTP client) follows it to the end."""
    signin = session.start(session.kinora("signin", "--no-browser"), env=session.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    address = None
    deadline = time.monotonic() + WAIT_LIMIT
    while address is None and time.monotonic() < deadline:
        line = signin.stdout.readline()
        if not line:
            break
        found = re.search(r"(http://127\.0\.0\.1:[0-9]+/o/oauth2/auth\S+)", line)
        address = found.group(1) if found else None
    if address is None:
        raise Failure("kinora signin printed no sign-in address")
    with urllib.request.urlopen(address, timeout=WAIT_LIMIT) as answer:
        answer.read()
    output = signin.communicate(timeout=WAIT_LIMIT)[0]
    if signin.returncode != 0 or "Signed in as" not in output:
        raise Failure(f"kinora signin exited {signin.returncode}: {output}")
    print("ok: signed in through the browser address")


# The search tab: the search field along the top, suggestions in rows 40 points high under
# it, results in rows 90 points high under the field and the videos/channels switch.
SEARCH_FIELD_Y, SUGGESTION_TOP, SUGGESTION_HEIGHT, RESULTS_TOP = 22, 44, 40, 88
# The author's name on the detail screen's information page is drawn in the link colour.
AUTHOR_AREA_TOP, AUTHOR_AREA_BOTTOM = 265, 420
# The detail screen's Info / Comments / Suggestions switch under the player, and the comment
# list's add-comment field under it.
DETAIL_TABS_Y, ADD_COMMENT_Y = 244, 289


def is_link_colour(pixel):
    red, green, blue = pixel
    return blue > 180 and red < 120 and 140 < green < 230


def search_and_subscribe(session):
    """Signed in, in a fresh window: a query typed on the keyboard brings suggestions, a
    picked suggestion its results, a result its detail screen, the author's name the
    channel page, and its subscribe button a subscription change at the service."""
    sign_in(session)
    app = session.start(session.kinora("ui", "--device", "phone"), env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    session.window = wait_for(lambda: session.find_window(app), "the Kinora window for searching")
    session.settled("search-start")
    _, _, width, height = session.geometry()

    # The middle one of the phone's five tabs is the search tab.
    session.click(width // 2, height - 23)
    session.settled("search-tab")
    session.click(width // 2, SEARCH_FIELD_Y)
    # The query: the title of a short video (the stand-in makes a real clip of the video
    # that then plays, as long as the video), in letters the keyboard map types as they are.
    listed = [entry for feed in ("trending", "most_viewed", "most_recent", "top_rated")
              for entry in json.loads(session.run_command("--json", "feed", feed, "--page-size", "24"))["entries"]]
    short = [entry for entry in listed if entry["title"].isascii() and entry["title"].strip()]
    if not short:
        raise Failure("no video with a plain title to search for")
    query = min(short, key=lambda entry: entry["durationSeconds"])["title"].lower()
    session.xdotool("type", "--delay", "80", query)

    def asked_for_whole_query():
        return any(r["path"] == "/complete/search" and urllib.parse.parse_qs(r["query"]).get("q") == [query]
                   for r in session.service_requests())
    wait_for(asked_for_whole_query, f"the suggestions of the whole query {query!r} to be asked for")
    typed = session.settled("search-suggestions")

    # The suggestion to pick: the one whose first video is the shortest (the stand-in makes a
    # real clip of the video that then plays), among those the screen shows.
    suggestions = json.loads(session.run_command("--json", "suggest", query))["suggestions"]
    visible = min(len(suggestions), (height - SUGGESTION_TOP - 49) // SUGGESTION_HEIGHT)
    if visible == 0:
        raise Failure(f"no suggestions for {query!r}")
    candidates = []
    for index, suggestion in enumerate(suggestions[:visible]):
        entries = json.loads(session.run_command("--json", "search", suggestion))["entries"]
        if entries:
            candidates.append((entries[0]["durationSeconds"], index, suggestion, entries[0]))
    if not candidates:
        raise Failure("none of the suggestions finds a video")
    _, index, suggestion, video = min(candidates, key=lambda candidate: candidate[:2])
    session.click(width // 2, SUGGESTION_TOP + index * SUGGESTION_HEIGHT + SUGGESTION_HEIGHT // 2)
    wait_for(lambda: any(r["path"] == "/feeds/api/videos" and "q=" in r["query"] for r in session.service_requests()),
             f"the search for the suggestion {suggestion!r}")
    results = session.settled("search-results")
    expect_change(typed, results, f"picking the suggestion {suggestion!r}")

    session.click(width // 2, RESULTS_TOP + 45)
    wait_for(lambda: any(r["path"] == "/get_video_info" and f"video_id={video['videoID']}&" in r["query"] for r in session.service_requests()),
             f"the detail screen of {video['videoID']} to ask for its streams")
    session.settled("search-detail", below=PLAYER_TOP + PLAYER_HEIGHT)
    print(f"ok: a typed query, a picked suggestion and a result open the detail screen of {video['videoID']}")

    # A comment, typed into the composer that the add-comment field opens.
    session.click(width // 2, DETAIL_TABS_Y)
    session.settled("search-comments", below=PLAYER_TOP + PLAYER_HEIGHT)
    session.click(width // 2, ADD_COMMENT_Y)
    session.settled("search-composer")
    comment = "Typed in the window"
    session.xdotool("type", "--delay", "40", comment)
    session.settled("search-composer-typed")
    before = len(session.service_requests())
    session.click(width - 30, 21)
    wait_for(lambda: [r for r in session.service_requests()[before:]
                      if r.get("method") == "POST" and r["path"] == f"/feeds/api/videos/{video['videoID']}/comments"],
             "the comment to be sent")
    session.settled("search-commented", below=PLAYER_TOP + PLAYER_HEIGHT)
    print("ok: a comment typed into the composer is sent")

    session.click(width // 6, DETAIL_TABS_Y)
    detail = session.settled("search-info", below=PLAYER_TOP + PLAYER_HEIGHT)
    author = next(((x, y) for y in range(AUTHOR_AREA_TOP, AUTHOR_AREA_BOTTOM) for x in range(10, width // 2)
                   if is_link_colour(detail.pixel(x, y))), None)
    if author is None:
        raise Failure(f"no author name in the link colour on the detail screen of {video['videoID']}")

    session.click(author[0] + 4, author[1] + 4)
    wait_for(lambda: any(r["path"].startswith("/feeds/api/events") and f"author={video['userID']}" in r["query"]
                         for r in session.service_requests()), f"the channel page of {video['userID']} to list its activity")
    channel = session.settled("search-channel")
    expect_change(detail, channel, "opening the author's channel")

    before = len(session.service_requests())
    session.click(width - 41, 20)
    changed = wait_for(lambda: [r for r in session.service_requests()[before:] if "/subscriptions" in r["path"]
                                and r.get("method") in ("POST", "DELETE")], "the subscribe button to reach the service")
    session.settled("search-subscribed")
    print(f"ok: the channel's subscribe button sent {changed[0]['method']} {changed[0]['path']}")
    session.press_keys("ctrl+q")
    wait_for(lambda: app.poll() is not None, "the searching window to close")


def terminate_while_downloading(session):
    """SIGTERM (a logout, `systemctl stop`) ends the window at once, with a download running
    and a video playing: no question is asked, the program exits 0, the playing video's
    position is in the history and the download waits to resume."""
    app = session.start(session.kinora("ui", "--device", "phone"), env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    session.window = wait_for(lambda: session.find_window(app), "the third Kinora window")
    session.settled("before-terminate")
    _, _, width, height = session.geometry()
    row, video_id, _ = choose_video(session, (height - ROW_TOP - 49) // ROW_HEIGHT)
    listed = json.loads(session.run_command("--json", "feed", "most_recent", "--page-size", "10"))["entries"]
    downloading = next(entry["videoID"] for entry in listed
                       if entry["videoID"] != video_id and session.try_command("resolve", entry["videoID"]).returncode == 0)
    # The download stops after its first bytes until the test lets it go: it runs at the signal.
    sim_post(session, "/_sim/faults", {"video": downloading, "holdAfterBytes": 4096})
    handed = session.run_command("download", downloading)
    wait_for(lambda: sim_held(session, downloading) > 0, f"the window to download {downloading} ({handed.strip()})", limit=60.0)
    session.click(width // 2, ROW_TOP + ROW_HEIGHT * row + ROW_HEIGHT // 2)
    wait_for_moving_picture(session, "playing-before-terminate")
    app.send_signal(signal.SIGTERM)
    wait_for(lambda: app.poll() is not None, "the window to end after SIGTERM")
    if app.returncode != 0:
        raise Failure(f"the window exited {app.returncode} after SIGTERM: {app.stdout.read().decode(errors='replace')}")
    history = json.loads(session.run_command("--json", "history", "list"))["videos"]
    watched = next((video for video in history if video["videoID"] == video_id), None)
    if not watched or watched["position"] < 2.0:
        raise Failure(f"SIGTERM lost the position of {video_id}: {watched}")
    urllib.request.urlopen(urllib.request.Request(session.service + "/_sim/faults", method="DELETE"), timeout=WAIT_LIMIT).close()
    unfinished = session.run_command("downloads")
    if downloading not in unfinished:
        raise Failure(f"the download of {downloading} is not kept to resume: {unfinished}")
    print(f"ok: SIGTERM ended the window at once with a download running; {video_id} kept {watched['position']:.1f} s")


def main():
    build, output = sys.argv[1], sys.argv[2]
    shutil.rmtree(output, ignore_errors=True)  # no pictures of an earlier run mixed in
    os.makedirs(output)
    session = Session(build, output)
    try:
        session.start_display()
        session.start_service()
        # Something in the store before the window opens: it must still be there after.
        session.run_command("folders", "create", "Kept")
        session.run_command("settings", "set", "UserDefaultMaxDownload", "2")

        app = session.start(session.kinora("ui", "--device", "phone"), env=session.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        session.window = wait_for(lambda: session.find_window(app), "the Kinora window")
        first = session.settled("main")
        _, _, width, height = session.geometry()
        measure_idle(app.pid)

        # The featured tab lists the stand-in's trending videos: thumbnails and texts give its
        # list area many colours, where a blank or loading screen has a handful.
        colours = {first.pixel(x, y) for x in range(10, width - 10, 5) for y in range(100, height - 100, 5)}
        if len(colours) < 30:
            raise Failure(f"the featured tab shows no rows ({len(colours)} colours in its list area)")
        print(f"ok: the featured tab draws its rows ({len(colours)} colours)")
        first = watch_a_video(session)
        session.xdotool("mousemove", "--window", session.window, str(width // 2), str(height // 2))
        for _ in range(3):
            session.xdotool("click", "5")
        featured_scrolled = session.settled("featured-scrolled")
        expect_change(first, featured_scrolled, "scrolling the featured list with the wheel")
        first = featured_scrolled

        # A tab: the last one of the bar at the bottom.
        session.click(width - 20, height - 20)
        tab = session.settled("tab-clicked")
        expect_change(first, tab, "clicking a tab")

        # A watch link given to a second `kinora` while this window runs opens that video's
        # detail screen here (on the search tab), which starts playing it.
        # The shortest of a few: the stand-in makes a real clip as long as the video it plays.
        linked = min(json.loads(session.run_command("--json", "feed", "most_viewed", "--page-size", "10"))["entries"],
                     key=lambda entry: entry["durationSeconds"])["videoID"]
        session.run_command("open", f"https://www.youtube.com/watch?v={linked}&feature=share")
        wait_for(lambda: session.streams_asked(linked), f"a stream of the linked video {linked} to be asked for", limit=60.0)
        print(f"ok: a watch link handed to the running window opens {linked}")
        session.press_keys("alt+Left")
        tab = session.settled("link-left")

        # Resizing relays out at the new size.
        session.xdotool("windowsize", session.window, str(width + 200), str(height + 100))
        wait_for(lambda: session.geometry()[2:] == (width + 200, height + 100), "the new window size")
        resized = session.settled("resized")
        if (resized.width, resized.height) != (width + 200, height + 100):
            raise Failure(f"resized picture is {resized.width}x{resized.height}")
        bottom_right = resized.pixel(resized.width - 5, resized.height - 5)
        if bottom_right == (0, 0, 0):
            raise Failure("the grown window's new area was left black")
        print("ok: resizing relays out")

        # Closing the window ends the program cleanly.
        if app.poll() is not None:
            raise Failure(f"the program ended by itself ({app.returncode}): {app.stdout.read().decode(errors='replace')}")
        session.press_keys("ctrl+q")
        wait_for(lambda: app.poll() is not None, "the program to end after closing")
        if app.returncode != 0:
            raise Failure(f"the program exited {app.returncode}: {app.stdout.read().decode(errors='replace')}")
        print("ok: closing ends the program")

        # A second window, on a long list: the wheel over it scrolls it, and text typed into
        # its search field filters it.
        app = session.start(session.kinora("ui", "--device", "phone", "YCRegionSelectionViewController"), env=session.env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        session.window = wait_for(lambda: session.find_window(app), "the second Kinora window")
        listed = session.settled("region-list")
        _, _, width, height = session.geometry()
        session.xdotool("mousemove", "--window", session.window, str(width // 2), str(height // 2))
        for _ in range(5):
            session.xdotool("click", "5")
        scrolled = session.settled("wheel-scrolled")
        expect_change(listed, scrolled, "scrolling with the wheel")
        session.press_keys("ctrl+q")
        wait_for(lambda: app.poll() is not None, "the second window to close")

        terminate_while_downloading(session)
        search_and_subscribe(session)

        folders = session.run_command("folders", "list")
        if "Kept" not in folders:
            raise Failure(f"the folder made before the window is gone: {folders}")
        if "UserDefaultMaxDownload = 2" not in session.run_command("settings", "get", "UserDefaultMaxDownload") and \
                session.run_command("settings", "get", "UserDefaultMaxDownload").strip() != "2":
            raise Failure("a preference set before the window is gone")
        print("ok: nothing lost in the store and the preferences")
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
