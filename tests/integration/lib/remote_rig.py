"""A real console with its remote page and OSC input switched on, a headless Chromium driven over the
DevTools protocol (through a pipe, no extra packages), and an OSC sender over UDP."""
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

PIN = "482913"


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, timeout=20.0, step=0.02):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)


class Console:
    """VeltranoDJ --run on a copy of the demo show, offscreen, Art-Net frames to a local UDP socket."""

    def __init__(self, program_dir, settings=None, show_dir=None, line_input=None):
        """`show_dir`: a project folder to copy instead of the demo; `line_input`: a FIFO that the
        console's only audio input reads."""
        self.work = tempfile.mkdtemp(prefix="vdj-remote-")
        self.prog = os.path.join(self.work, "prog")
        os.makedirs(os.path.join(self.prog, "Plugin"))
        shutil.copy2(os.path.join(program_dir, "VeltranoDJ"), self.prog)
        shutil.copytree(os.path.join(program_dir, "Bin"), os.path.join(self.prog, "Bin"), symlinks=True)
        shutil.copy2(os.path.join(program_dir, "Plugin", "artnet.so"), os.path.join(self.prog, "Plugin"))
        self.show = os.path.join(self.work, "show")
        shutil.copytree(show_dir or os.path.join(program_dir, "Project", "ProjectData - Demo"), self.show)
        self.tool = os.path.join(program_dir, "vdj-tool")
        self.http_port = free_port()
        self.osc_port = free_port(socket.SOCK_DGRAM)
        values = {"RemoteOn": ("--bool", "1"), "RemotePort": ("--int", str(self.http_port)),
                  "RemotePin": ("--string", PIN), "OscOn": ("--bool", "1"),
                  "OscPort": ("--int", str(self.osc_port))}
        values.update(settings or {})
        for key, (kind, value) in values.items():
            subprocess.run([self.tool, "datafile", "write", os.path.join(self.show, "VeltranoDJ.dat"),
                            "SetupSection", key, kind, value], check=True, stdout=subprocess.DEVNULL)
        # Art-Net to us: a plain UDP socket is the receiver.
        self.artnet = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.artnet.bind(("127.0.0.1", 0))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                   XDG_DATA_HOME=os.path.join(self.work, "data"),
                   XDG_RUNTIME_DIR=os.path.join(self.work, "run"))
        env.pop("DISPLAY", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if line_input:
            env["PULSE_SERVER"] = "unix:/nonexistent"  # the line input is the only one
            os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "alsa"))
            with open(os.path.join(env["XDG_CONFIG_HOME"], "alsa", "asoundrc"), "w") as f:
                f.write('pcm.linein {\n  type file\n  slave.pcm "null"\n  file "/dev/null"\n  infile "%s"\n'
                        '  format "raw"\n  hint { show on description "Line input" }\n}\n' % line_input)
        ini = os.path.join(env["XDG_CONFIG_HOME"], "VeltranoDJ", "plugins")
        os.makedirs(ini)
        with open(os.path.join(ini, "artnet.ini"), "w") as f:
            f.write("[output]\naddress=127.0.0.1\nuniverse=0\nport=%d\n" % self.artnet.getsockname()[1])
        self.log = open(os.path.join(self.work, "console.log"), "w+")
        self.proc = subprocess.Popen([os.path.join(self.prog, "VeltranoDJ"), "--run", "--folder", self.show],
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.url = "http://127.0.0.1:%d/" % self.http_port
        try:
            wait_for("the remote page", self._serving, timeout=60, step=0.1)
        except AssertionError:
            self.close()
            raise

    def _serving(self):
        if self.proc.poll() is not None:
            self.log.seek(0)
            raise AssertionError("the console ended: " + self.log.read())
        try:
            with urllib.request.urlopen(self.url, timeout=1) as r:
                return r.status == 200
        except (urllib.error.URLError, ConnectionError, OSError):
            return False

    def frame(self, timeout=2.0):
        """The next ArtDmx frame's 512 channel values."""
        self.artnet.settimeout(timeout)
        while True:
            data, _ = self.artnet.recvfrom(1024)
            if data[:8] == b"Art-Net\0" and struct.unpack("<H", data[8:10])[0] == 0x5000:
                return data[18:]

    def drain(self):
        self.artnet.setblocking(False)
        try:
            while True:
                self.artnet.recv(1024)
        except BlockingIOError:
            pass
        self.artnet.setblocking(True)

    def osc(self, address, *args):
        """One OSC message from a real UDP sender (ints and floats)."""
        def pad(b):
            return b + b"\0" * (4 - len(b) % 4)
        types = "," + "".join("f" if isinstance(a, float) else "i" for a in args)
        body = pad(address.encode()) + pad(types.encode())
        for a in args:
            body += struct.pack(">f", a) if isinstance(a, float) else struct.pack(">i", a)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.sendto(body, ("127.0.0.1", self.osc_port))

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.artnet.close()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)


class Browser:
    """Headless Chromium over --remote-debugging-pipe: fd 3 carries commands in, fd 4 answers out."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="vdj-chromium-")
        to_r, self._to = os.pipe()
        self._from, from_w = os.pipe()
        args = ["chromium", "--headless=new", "--remote-debugging-pipe", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
                "--user-data-dir=" + self.profile, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # The browser reads commands from its fd 3 and writes answers to fd 4.
        self.proc = subprocess.Popen(["bash", "-c", 'exec "$@" 3<&%d 4>&%d' % (to_r, from_w), "chromium"] + args,
                                     pass_fds=(to_r, from_w), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_r)
        os.close(from_w)
        self._buf = b""
        self._id = 0
        self.session = None

    def call(self, method, session=True, **params):
        self._id += 1
        msg = {"id": self._id, "method": method, "params": params}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self._to, json.dumps(msg).encode() + b"\0")
        while True:
            while b"\0" not in self._buf:
                chunk = os.read(self._from, 1 << 16)
                if not chunk:
                    raise AssertionError("chromium went away")
                self._buf += chunk
            raw, self._buf = self._buf.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self._id:
                if "error" in answer:
                    raise AssertionError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})

    def open(self, url):
        target = self.call("Target.createTarget", session=False, url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", session=False, targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable")
        # A phone's screen: narrow, high density, touch.
        self.call("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=2, mobile=True)
        self.call("Page.navigate", url=url)

    def js(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise AssertionError("page script failed: %s" % r["exceptionDetails"])
        return r["result"].get("value")

    def wait_js(self, what, expression, timeout=10.0):
        # Null while the page still loads.
        return wait_for(what, lambda: self.js("(() => { try { return %s; } catch (e) { return null; } })()"
                                              % expression), timeout)

    def press(self, selector, release=True):
        """A real mouse press in the middle of the element (the page acts on pointerdown)."""
        box = self.js("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                      " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=box[0], y=box[1], button="left", clickCount=1)
        if release:
            self.release(box)
        return box

    def release(self, box):
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=box[0], y=box[1], button="left", clickCount=1)

    def screenshot(self, path):
        import base64
        size = self.call("Page.getLayoutMetrics")["cssContentSize"]
        # The whole page at one CSS pixel per image pixel.
        clip = {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 0.5}
        data = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=True, clip=clip)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to)
        os.close(self._from)
        shutil.rmtree(self.profile, ignore_errors=True)


class StateSocket:
    """A bare WebSocket client with a session of its own: reads the states the console pushes."""

    def __init__(self, port, pin=PIN):
        req = urllib.request.Request("http://127.0.0.1:%d/login" % port, data=("pin=" + pin).encode(), method="POST")
        with urllib.request.urlopen(req, timeout=5) as r:
            cookie = r.headers["Set-Cookie"].split(";")[0]
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                           "Cookie: %s\r\n\r\n" % (port, cookie)).encode())
        data = b""
        while b"\r\n\r\n" not in data:
            data += self.sock.recv(4096)
        head, self.buf = data.split(b"\r\n\r\n", 1)
        assert head.startswith(b"HTTP/1.1 101"), head

    def _need(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError("the console closed the socket")
            self.buf += chunk

    def state(self):
        """The next pushed state (text frames only; the console never fragments them)."""
        while True:
            self._need(2)
            op, n = self.buf[0] & 0x0F, self.buf[1] & 0x7F
            at = 2
            if n == 126:
                self._need(4)
                n, at = struct.unpack(">H", self.buf[2:4])[0], 4
            elif n == 127:
                self._need(10)
                n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
            self._need(at + n)
            payload, self.buf = self.buf[at:at + n], self.buf[at + n:]
            if op == 9:  # a ping: answer it, as a browser does
                self._frame(0x8A, payload)
            if op == 1:
                return json.loads(payload)
            if op == 8:
                raise AssertionError("closed by the console")

    def send(self, text):
        self._frame(0x81, text.encode())

    def _frame(self, first, data):
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(bytes([first, 0x80 | len(data)]) + mask + masked)

    def close(self):
        self.sock.close()
