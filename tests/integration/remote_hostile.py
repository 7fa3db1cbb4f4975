"""Hostile peers on loopback against the real console's remote page. Every flood is bounded in bytes and
time; each check says what a peer must not get away with."""
import json
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from remote_rig import PIN, Console, StateSocket, wait_for  # noqa: E402

program_dir = sys.argv[1]


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def connect(port, source="127.0.0.1", timeout=10):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def closed_by_peer(s, timeout):
    """True when the console closes the connection within `timeout` seconds (answers are read and dropped)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        s.settimeout(max(0.05, end - time.monotonic()))
        try:
            if not s.recv(65536):
                return True
        except socket.timeout:
            return False
        except ConnectionResetError:
            return True
    return False


def drain(page):
    """Reads and drops what a healthy page has been sent."""
    page.sock.setblocking(False)
    try:
        while True:
            data = page.sock.recv(1 << 16)
            assert data, "the console closed a page that reads: %r" % page.buf[-40:]
            page.buf = (page.buf + data)[-200:]
    except (BlockingIOError, InterruptedError):
        pass
    page.sock.settimeout(5)
    page.buf = b""


def stream(s, head, total, chunk=64 * 1024):
    """Sends the head, then up to `total` bytes of filler; how many went out before the console cut it."""
    sent = 0
    filler = b"a" * chunk
    try:
        s.sendall(head)
        while sent < total:
            s.sendall(filler)
            sent += chunk
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    return sent


def exchange(port, request, source="127.0.0.1"):
    """One request on its own connection: (status code, head, body)."""
    with connect(port, source) as s:
        s.sendall(request)
        data = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
                if b"\r\n\r\n" in data:
                    head, body = data.split(b"\r\n\r\n", 1)
                    length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
                    if length and len(body) >= length[0]:
                        break
        except (socket.timeout, ConnectionResetError):
            pass
    head, _, body = data.partition(b"\r\n\r\n")
    code = int(head[9:12]) if head.startswith(b"HTTP/1.1 ") else 0
    return code, head, body


def get(port, host=None, extra=""):
    host = host or "127.0.0.1:%d" % port
    return exchange(port, ("GET / HTTP/1.1\r\nHost: %s\r\n%sConnection: close\r\n\r\n" % (host, extra)).encode())


def post_login(port, pin, source="127.0.0.1", extra=""):
    body = "pin=" + pin
    return exchange(port, ("POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/x-www-form-urlencoded"
                           "\r\nContent-Length: %d\r\n%sConnection: close\r\n\r\n%s" % (port, len(body), extra, body)).encode(),
                    source)


console = Console(program_dir)
port = console.http_port
pid = console.proc.pid
try:
    base = rss_mb(pid)
    served = lambda: get(port)[0] == 200  # noqa: E731

    # A 1 GB body to /login is refused from its length; the console reads none of it.
    with connect(port) as s:
        sent = stream(s, ("POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n\r\n"
                          % (port, 1 << 30)).encode(), 64 << 20)
        assert sent < 32 << 20, "the console kept reading a 1 GB body (%d MB sent)" % (sent >> 20)
    # A head that never ends is cut off near its limit.
    with connect(port) as s:
        sent = stream(s, ("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Filler: " % port).encode(), 64 << 20)
        assert sent < 32 << 20, "the console kept reading a 64 MB head (%d MB sent)" % (sent >> 20)
    grown = rss_mb(pid) - base
    assert grown < 40, "the console grew by %.0f MB" % grown
    assert served(), "the page is still served"

    # Nonsense lengths and framing are refused with 400, before any PIN is tried.
    for extra in ("Content-Length: -1\r\n", "Content-Length: 10, 10\r\n", "Content-Length: 12abc\r\n",
                  "Content-Length: 3\r\nContent-Length: 3\r\n", "Transfer-Encoding: chunked\r\n"):
        code, head, _ = exchange(port, ("POST /login HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s\r\npin=000000"
                                        % (port, extra)).encode())
        assert code == 400, (extra, head)

    # Another site's name (DNS rebinding) is not served; another site's form cannot post the PIN.
    assert get(port, "evil.example:%d" % port)[0] == 403
    assert get(port, "localhost:%d" % port)[0] == 200
    code, _, _ = post_login(port, PIN, extra="Origin: http://evil.example\r\n")
    assert code == 403, code
    code, _, _ = post_login(port, "000000", extra="Origin: null\r\n")
    assert code == 403, code

    # "Connection: close" closes; a kept-alive connection closes when idle; half a head runs out of time.
    with connect(port) as s:
        s.sendall(("GET /remote.js HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % port).encode())
        assert closed_by_peer(s, 10), "Connection: close was ignored"
    idle = connect(port)
    idle.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port).encode())
    half = connect(port)
    half.sendall(b"GET / HTTP/1.1\r\nHost: 127.0")
    silent = connect(port)
    for s, what in ((idle, "an idle kept-alive connection"), (half, "a half-sent head"), (silent, "a silent connection")):
        assert closed_by_peer(s, 60), what + " stayed open"
        s.close()

    # Connections per address and in total are limited; the page is served again once they are gone.
    held = []
    for i in range(200):
        try:
            held.append(connect(port, "127.0.5.%d" % (i % 4 + 1), timeout=2))
        except OSError:
            pass
    time.sleep(0.5)
    alive = 0
    for s in held:
        s.setblocking(False)
        try:
            alive += 0 if s.recv(1) == b"" else 1
        except BlockingIOError:
            alive += 1
        except OSError:
            pass
    assert alive <= 4 * 16, "%d connections from four addresses were kept" % alive
    for s in held:
        s.close()
    wait_for("the page served again", served, timeout=30, step=0.2)

    page = StateSocket(port)
    # Unmasked frames from a page are a protocol error: the console closes and does not act.
    state = page.state()
    standby = state["standby"]
    raw = ("standby %d" % (0 if standby else 1)).encode()
    page.sock.sendall(bytes([0x81, len(raw)]) + raw)
    try:
        while True:
            st = page.state()
            assert st["standby"] == standby, "an unmasked frame was obeyed"
    except (AssertionError, OSError) as e:
        assert "obeyed" not in str(e), e
    page.close()

    # A page that stops reading: the console keeps sending only the latest state and finally closes it.
    reader = StateSocket(port)
    stalled = StateSocket(port)
    stalled.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    driver = StateSocket(port)
    before = rss_mb(pid)
    end = time.monotonic() + 8
    v = 0
    while time.monotonic() < end:
        v = (v + 37) % 256
        driver.send("master 1 %d" % v)
        drain(driver)
        time.sleep(0.02)
    assert rss_mb(pid) - before < 30, "the stalled page's states piled up: %.0f MB" % (rss_mb(pid) - before)
    driver.send("master 1 77")
    wait_for("the last value on a reading page", lambda: reader.state()["groups"][0]["master"] == 77, timeout=10)
    while True:
        drain(driver)
        driver.send("tap")
        if closed_by_peer(stalled.sock, 1) or time.monotonic() > end + 60:
            break
    assert time.monotonic() < end + 60, "a page that stopped reading was never closed"
    for s in (reader, stalled, driver):
        s.close()
    # PIN guessing from ever new source addresses: the entry locks after a handful, whatever the address.
    codes = [post_login(port, "%06d" % i, "127.0.6.%d" % (i + 1))[0] for i in range(40)]
    assert codes.count(403) < 10 and codes.count(200) == 0, codes
    assert post_login(port, PIN, "127.0.6.200")[0] == 429, "the right PIN from a new phone while locked"

    print("caps, deadlines, connection limits, Host/Origin, unmasked frames, PIN lock and stalled pages hold; "
          "RSS %.0f MB" % rss_mb(pid))
finally:
    if console.proc.poll() is not None:
        console.log.seek(0)
        print("the console ended (%s): %s" % (console.proc.returncode, console.log.read()[-3000:]))
    console.close()
