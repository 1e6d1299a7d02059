"""A small client of the Chrome DevTools protocol: headless Chromium with software WebGL 2, one
page, its console lines, script evaluation and screenshots."""
import asyncio
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import urllib.request

import websockets


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """A static HTTP server of one folder on 127.0.0.1 only."""

    def __init__(self, folder):
        self.port = free_port()
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-m", "http.server", str(self.port), "--bind", "127.0.0.1", "--directory", folder],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return
            except OSError:
                import time
                time.sleep(0.05)
        raise RuntimeError("the HTTP server did not start")

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.process.terminate()
        self.process.wait()


class Browser:
    """Headless Chromium; its profile (and so the page's IndexedDB) lasts as long as this object."""

    def __init__(self, width=1280, height=720, flags=()):
        self.profile = tempfile.mkdtemp(prefix="haulroad-chromium-")
        self.port = free_port()
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--ignore-gpu-blocklist", "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows", "--autoplay-policy=no-user-gesture-required",
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=%d" % self.port,
             "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height)] + list(flags) + ["about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def page_socket_url(self, timeout=30):
        import time
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=1) as answer:
                    for target in json.load(answer):
                        if target.get("type") == "page":
                            return target["webSocketDebuggerUrl"]
            except OSError:
                pass
            time.sleep(0.1)
        raise RuntimeError("Chromium offered no page to drive")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One page over the protocol: navigate, wait for console lines, evaluate, screenshot."""

    def __init__(self, socket_url):
        self.socket_url = socket_url
        self.next_id = 0
        self.lines = []
        self.waiting = {}
        self.events = []  # every other event, as (method, params)

    async def __aenter__(self):
        self.socket = await websockets.connect(self.socket_url, max_size=None)
        self.reader = asyncio.ensure_future(self._read())
        await self.call("Runtime.enable")
        await self.call("Page.enable")
        return self

    async def __aexit__(self, *exc):
        self.reader.cancel()
        await self.socket.close()

    async def _read(self):
        async for message in self.socket:
            data = json.loads(message)
            if "id" in data and data["id"] in self.waiting:
                self.waiting.pop(data["id"]).set_result(data)
            elif data.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in data["params"]["args"])
                self.lines.append(text)
            elif data.get("method") == "Runtime.exceptionThrown":
                details = data["params"]["exceptionDetails"]
                self.lines.append("page exception: " + details.get("exception", {}).get("description", details.get("text", "")))
            elif "method" in data:
                self.events.append((data["method"], data.get("params", {})))

    async def call(self, method, **params):
        self.next_id += 1
        future = asyncio.get_event_loop().create_future()
        self.waiting[self.next_id] = future
        await self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        answer = await future
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"]))
        return answer.get("result", {})

    async def viewport(self, width, height):
        """The page's size in CSS pixels, one device pixel each."""
        await self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)

    async def open(self, url):
        self.lines = []
        await self.call("Page.navigate", url=url)

    async def wait_for_line(self, predicate, timeout):
        """The first console line (since open) for which predicate holds, or None after timeout."""
        loop = asyncio.get_event_loop()
        deadline = loop.time() + timeout
        seen = 0
        while loop.time() < deadline:
            while seen < len(self.lines):
                line = self.lines[seen]
                seen += 1
                if predicate(line):
                    return line
            await asyncio.sleep(0.1)
        return None

    async def evaluate(self, expression, timeout=30):
        result = await asyncio.wait_for(
            self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True), timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    async def screenshot_png(self):
        return base64.b64decode((await self.call("Page.captureScreenshot", format="png"))["data"])
