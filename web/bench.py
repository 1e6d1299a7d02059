"""Browser build against the desktop build: the frame time of the route play scene in headless
Chromium with software WebGL 2 and in the desktop program under Mesa's software GL (xvfb), the
same scene at the same 1280 x 720; and the page's download size, compressed.

Usage: bench.py BUILD_WEB DESKTOP_BIN"""
import asyncio
import gzip
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser, Page, Server  # noqa: E402

SCENE = "truckgame 1"
WIDTH, HEIGHT = 1280, 720
SECONDS = 10


async def page_frame_ms(build):
    server, browser = Server(build), Browser(WIDTH, HEIGHT)
    try:
        async with Page(browser.page_socket_url()) as page:
            await page.viewport(WIDTH, HEIGHT)
            await page.open(server.url("index.html?scene=" + SCENE.replace(" ", "%20")))
            for _ in range(300):
                await asyncio.sleep(0.5)
                if await page.evaluate("Module.scene || ''") == SCENE:
                    break
            await asyncio.sleep(5)  # past the first frames' shader and texture uploads
            frames = await page.evaluate(
                "new Promise(r => { let n = 0; const t0 = performance.now(); const f = () => { n++; "
                "if (performance.now() - t0 < %d) requestAnimationFrame(f); else r(n); }; requestAnimationFrame(f); })"
                % (SECONDS * 1000), timeout=SECONDS + 60)
            return SECONDS * 1000.0 / frames
    finally:
        browser.close()
        server.close()


def desktop_run_seconds(binary, frames):
    with tempfile.TemporaryDirectory() as folder:
        started = time.monotonic()
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (WIDTH, HEIGHT), binary, "--windowed",
                        "--scene", SCENE, "--frames", str(frames), "--prefs", os.path.join(folder, "p.sqlite")],
                       check=True, capture_output=True,
                       env=dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null", vblank_mode="0"))
        return time.monotonic() - started


def desktop_frame_ms(binary):
    # The difference of two runs leaves out the start and the scene load.
    short, long = desktop_run_seconds(binary, 60), desktop_run_seconds(binary, 360)
    return (long - short) * 1000.0 / 300


def compressed_size(build):
    total = 0
    for name in ("index.html", "haulroad.js", "haulroad.wasm", "haulroad.data"):
        with open(os.path.join(build, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def main():
    build, desktop = sys.argv[1], sys.argv[2]
    web = asyncio.run(page_frame_ms(build))
    native = desktop_frame_ms(desktop)
    print("route play scene at %dx%d: page %.1f ms a frame, desktop %.1f ms, ratio %.2f" % (WIDTH, HEIGHT, web, native, web / native))
    print("download, gzip -9: %.1f MB" % (compressed_size(build) / 1e6))


if __name__ == "__main__":
    main()
