"""The browser build played in headless Chromium with software WebGL 2: the route bot and the
cargo bot through the page, the store surviving a reload, and a screenshot of the play scene that
shows a lit scene. With --desktop BIN the same bot runs on the desktop program too, and its
level line must match the page's.

Usage: web_test.py BUILD_WEB [--desktop BIN]
Prints one line per check and "N passed, N failed" at the end; exits non-zero on any failure."""
import argparse
import asyncio
import base64
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, Page, Server  # noqa: E402
from png import read_png  # noqa: E402

# Software WebGL runs a frame in about a tenth of a second here: a level takes minutes.
LEVEL_TIMEOUT = 900
# A small page keeps the software rasteriser's share of each frame down.
WIDTH, HEIGHT = 640, 360

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(("ok      " if ok else "FAILED  ") + name + (": " + detail if detail else ""), flush=True)
    return ok


async def run_bot(page, url, level_line, timeout=LEVEL_TIMEOUT, while_running=None):
    """Opens the page with a bot plan; returns (the bot's level line, exit code)."""
    await page.open(url)
    found = None
    if while_running:
        found = await while_running(page)
    line = await page.wait_for_line(lambda l: l.startswith(level_line), timeout)
    exit_line = await page.wait_for_line(lambda l: l.startswith("haulroad: exit"), 60)
    code = int(exit_line.split()[-1]) if exit_line else None
    return line, code, found


def lit_scene(png):
    """How the screenshot looks: the share of pixels that are neither near black nor one flat
    colour, and the number of distinct colours."""
    width, height, rows = read_png(png)
    colours, dark = set(), 0
    for row in rows[::2]:
        for r, g, b in row[::2]:
            colours.add((r >> 3, g >> 3, b >> 3))
            if r + g + b < 60:
                dark += 1
    total = ((height + 1) // 2) * ((width + 1) // 2)
    return len(colours), dark / total


async def screenshot_while_driving(page):
    """The play scene some way into the drive: the bot is on the road by then."""
    shown = await page.wait_for_line(lambda l: "rendering with" in l, 120)
    if not shown:
        return None
    # The menus take the bot some seconds; then the level's scene loads and the bus drives.
    for _ in range(600):
        await asyncio.sleep(1)
        if await page.evaluate("Module.scene || ''") == "truckgame 1":
            await asyncio.sleep(20)
            return await page.screenshot_png()
    return None


async def read_store(page, folder):
    """The preference file as the page's file system holds it after loading, read with SQLite."""
    files = await page.evaluate("""(() => {
        const out = {};
        for (const name of ['prefs.sqlite', 'prefs.sqlite-wal']) {
            try { const bytes = FS.readFile('/prefs/' + name); let s = '';
                  for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
                  out[name] = btoa(s); } catch (e) {}
        }
        return out; })()""")
    if "prefs.sqlite" not in files:
        return {}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(base64.b64decode(data))
    connection = sqlite3.connect(os.path.join(folder, "prefs.sqlite"))
    try:
        return dict(connection.execute("SELECT key, value FROM prefs").fetchall())
    finally:
        connection.close()


def desktop_lines(binary):
    """The desktop program's level lines for the same two runs on one store, as the page had."""
    lines = {}
    with tempfile.TemporaryDirectory() as folder:
        for plan, level_line in (("route:1", "route level 1:"), ("cargo:1", "cargo level 1:")):
            run = subprocess.run([binary, "--headless", "--autoplay", plan, "--prefs", os.path.join(folder, "p.sqlite")],
                                 capture_output=True, text=True, timeout=600,
                                 env=dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null"))
            lines[plan] = next((l for l in run.stdout.splitlines() if l.startswith(level_line)), None)
    return lines


async def page_without_webgl(build):
    """A browser without WebGL 2 gets the page's message, and the game is not loaded."""
    server, browser = Server(build), Browser(flags=["--disable-3d-apis"])
    try:
        async with Page(browser.page_socket_url()) as page:
            await page.open(server.url("index.html"))
            said = await page.wait_for_line(lambda l: l == "haulroad: no WebGL 2", 30)
            shown = await page.evaluate("getComputedStyle(document.getElementById('nowebgl')).display")
            loaded = await page.evaluate("typeof Module !== 'undefined' || !!document.querySelector('script[src=\"haulroad.js\"]')")
            check("a browser without WebGL 2 gets the message", bool(said) and shown == "flex" and not loaded,
                  "message shown: %s, game loaded: %s" % (shown, loaded))
    finally:
        browser.close()
        server.close()


async def main(build, desktop):
    await page_without_webgl(build)
    server, browser = Server(build), Browser()
    try:
        async with Page(browser.page_socket_url()) as page:
            await page.viewport(WIDTH, HEIGHT)

            line, code, shot = await run_bot(page, server.url("index.html?autoplay=route:1"), "route level 1:",
                                             while_running=screenshot_while_driving)
            check("route bot in the page", bool(line) and "complete" in line and code == 0, "%s (exit %s)" % (line, code))
            page_lines = {"route:1": line}
            if check("screenshot of the play scene", shot is not None):
                colours, dark = lit_scene(shot)
                check("the play scene is lit", colours > 150 and dark < 0.5,
                      "%d colours, %.0f%% near black" % (colours, 100 * dark))
            saved = await page.evaluate("new Promise(r => { const t = setInterval(() => { if (!Module.prefsSaving) "
                                        "{ clearInterval(t); r(Module.prefsSaves); } }, 100); })")
            check("the store was copied to IndexedDB", saved > 0, "%d copies" % saved)

            # A fresh page load: what the game opens is what IndexedDB kept.
            await page.open(server.url("index.html"))
            await page.wait_for_line(lambda l: "rendering with" in l, 120)
            with tempfile.TemporaryDirectory() as folder:
                rows = await read_store(page, folder)
            check("level 2 still unlocked after a reload", rows.get("levelslide2") == "unlocked",
                  "levelslide2 = %r" % rows.get("levelslide2"))

            line, code, _ = await run_bot(page, server.url("index.html?autoplay=cargo:1"), "cargo level 1:")
            check("cargo bot in the page", bool(line) and "finished" in line and code == 0, "%s (exit %s)" % (line, code))
            page_lines["cargo:1"] = line

            if desktop:
                for plan, expected in desktop_lines(desktop).items():
                    check("%s prints the desktop's line" % plan, page_lines[plan] == expected,
                          "page %r, desktop %r" % (page_lines[plan], expected))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    # A test runner's stop still closes the browser and the server (the finally above).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--desktop")
    arguments = parser.parse_args()
    if not os.path.isfile(os.path.join(arguments.build, "haulroad.wasm")):
        sys.exit("no browser build in %s: run make web" % arguments.build)
    asyncio.run(main(arguments.build, arguments.desktop if arguments.desktop and os.path.isfile(arguments.desktop) else None))
    failed = results.count(False)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    sys.exit(1 if failed else 0)
