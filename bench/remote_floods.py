"""Floods against the real console's remote page, one after another, each for a few seconds:
a streamed 1 GB POST to /login, 200 WebSockets pressing keys, a page that stops reading while states
change, PIN guessing from rotating 127.x source addresses. Measured during each: ArtDmx frames per
second at a UDP receiver while group master 1 moves over OSC, the console's RSS (peak) and CPU share
(user + system of all threads)."""
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from remote_rig import PIN, Console, StateSocket  # noqa: E402

program_dir, seconds = sys.argv[1], float(sys.argv[2])
HZ = os.sysconf("SC_CLK_TCK")


class Meter:
    def __init__(self, console):
        self.console, self.frames, self.stop = console, 0, False
        self.thread = threading.Thread(target=self._count, daemon=True)
        self.thread.start()

    def _count(self):
        s = self.console.artnet
        s.settimeout(0.2)
        while not self.stop:
            try:
                data = s.recv(1024)
            except (socket.timeout, OSError):
                continue
            if data[:8] == b"Art-Net\0" and data[8:10] == b"\x00\x50":
                self.frames += 1

    def cpu(self):
        with open("/proc/%d/stat" % self.console.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / HZ

    def rss(self):
        with open("/proc/%d/status" % self.console.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0


def phase(meter, name, flood):
    """Runs `flood(stop_event)` in a thread for `seconds` and reports what the console did meanwhile."""
    stop = threading.Event()
    result = {}
    t = threading.Thread(target=lambda: result.update(flood(stop) or {}), daemon=True)
    f0, c0, t0 = meter.frames, meter.cpu(), time.monotonic()
    t.start()
    peak = 0.0
    while time.monotonic() - t0 < seconds:
        peak = max(peak, meter.rss())
        time.sleep(0.1)
    stop.set()
    f1, c1, t1 = meter.frames, meter.cpu(), time.monotonic()
    t.join(30)
    extra = "  ".join("%s %s" % kv for kv in result.items())
    print("%-26s frames/s %5.1f   RSS peak %6.1f MB   CPU %5.1f %%   %s"
          % (name, (f1 - f0) / (t1 - t0), peak, 100 * (c1 - c0) / (t1 - t0), extra), flush=True)


def connect(port, source="127.0.0.1"):
    s = socket.socket()
    s.settimeout(5)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def idle(stop):
    stop.wait()


def big_post(port):
    def flood(stop):
        sent, started = 0, 0
        chunk = b"p" * (1 << 16)
        while not stop.is_set() and sent < (1 << 30):
            started += 1
            try:
                with connect(port) as s:
                    s.sendall(("POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n\r\n"
                               % (port, 1 << 30)).encode())
                    while not stop.is_set() and sent < (1 << 30):
                        s.sendall(chunk)
                        sent += len(chunk)
            except OSError:
                pass
        return {"posts": started, "MB pushed by the sender": sent >> 20}
    return flood


def sockets_pressing(port, cookie, recall=False):
    def flood(stop):
        pages, refused = [], 0
        for i in range(200):
            try:
                s = connect(port, "127.0.%d.%d" % (20 + i // 200, i % 200 + 1))
                s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                           "Cookie: %s\r\n\r\n" % (port, cookie)).encode())
                s.setblocking(False)
                pages.append(s)
            except OSError:
                refused += 1
        presses = 0
        frame = lambda text: bytes([0x81, 0x80 | len(text), 1, 2, 3, 4]) + bytes(  # noqa: E731
            b ^ (1, 2, 3, 4)[i % 4] for i, b in enumerate(text))
        # Keys that leave the light as it is (tap, bank), so the frame rate still shows the fader.
        keys = [frame(("tap" if n % 2 else "bank %d" % (n // 2 % 5 + 1)).encode()) for n in range(24)]
        if recall:  # function keys: each press is a whole recall (the light may go dark, so frames mean less)
            keys = [frame(("function %d" % (n + 1)).encode()) for n in range(24)]
        while not stop.is_set():
            for n, s in enumerate(pages):
                try:
                    s.recv(1 << 16)
                except (BlockingIOError, OSError):
                    pass
                try:
                    s.send(keys[(n + presses) % 24])
                    presses += 1
                except OSError:
                    pass
            time.sleep(0.01)
        for s in pages:
            s.close()
        return {"connections": len(pages), "presses sent": presses}
    return flood


def stalled_page(port):
    def flood(stop):
        stalled = StateSocket(port)
        stalled.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        driver = StateSocket(port)
        changes, v = 0, 0
        while not stop.is_set():
            v = (v + 37) % 256
            try:
                driver.send("master 1 %d" % v)
                driver.sock.setblocking(False)
                try:
                    while driver.sock.recv(1 << 16):
                        pass
                except (BlockingIOError, OSError):
                    pass
                driver.sock.setblocking(True)
            except OSError:
                break
            changes += 1
            time.sleep(0.02)
        stalled.close()
        driver.close()
        return {"state changes": changes}
    return flood


def pin_guesses(port):
    def flood(stop):
        tried = wrong = 0
        while not stop.is_set():
            body = "pin=%06d" % (tried % 1000000)
            try:
                with connect(port, "127.%d.%d.%d" % (100 + tried // 60000, tried // 250 % 240, tried % 250 + 1)) as s:
                    s.sendall(("POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\nConnection: close"
                               "\r\n\r\n%s" % (port, len(body), body)).encode())
                    answer = s.recv(4096)
                    if answer.startswith(b"HTTP/1.1 403"):
                        wrong += 1
            except OSError:
                pass
            tried += 1
        return {"guesses sent": tried, "answered wrong PIN (the rest: locked)": wrong}
    return flood


console = Console(program_dir)
try:
    first = StateSocket(console.http_port)
    first.send("standby 0")
    # The demo's first key starts its chases: the output changes all the time, as in a show.
    first.send("function 1")
    # A DJ's hand on group master 1 (over OSC, which no flood touches): the output changes every
    # engine frame, so the plug-in sends at its full rate whenever the console keeps up.
    def fader():
        v = 0
        while not meter.stop:
            v = (v + 3) % 256
            console.osc("/vdj/group/1/master", v)
            time.sleep(0.005)
    meter = Meter(console)
    threading.Thread(target=fader, daemon=True).start()
    time.sleep(1)
    import urllib.request
    req = urllib.request.Request("http://127.0.0.1:%d/login" % console.http_port, data=("pin=" + PIN).encode(),
                                 method="POST")
    with urllib.request.urlopen(req, timeout=5) as r:
        cookie = r.headers["Set-Cookie"].split(";")[0]
    port = console.http_port
    phase(meter, "quiet", idle)
    phase(meter, "1 GB POST to /login", big_post(port))
    phase(meter, "200 WebSockets pressing", sockets_pressing(port, cookie))
    phase(meter, "a stalled page", stalled_page(port))
    phase(meter, "200 WebSockets, recalls", sockets_pressing(port, cookie, recall=True))
    phase(meter, "PIN guessing, new addrs", pin_guesses(port))
    meter.stop = True
    first.close()
finally:
    console.close()
