"""An OSC flood from a process of its own (bundles of master messages at a set rate over UDP) and the
measures taken on the console meanwhile: Art-Net frames per second, page answer time, RSS and CPU."""
import multiprocessing
import os
import socket
import struct
import time
import urllib.request


def _pad(b):
    return b + b"\0" * (4 - len(b) % 4)


def message(address, value):
    return _pad(address.encode()) + _pad(b",i") + struct.pack(">i", value)


def bundle(messages):
    out = _pad(b"#bundle") + struct.pack(">Q", 1)
    for m in messages:
        out += struct.pack(">I", len(m)) + m
    return out


def _send(port, rate, per_bundle, seconds, sent):
    variants = [bundle([message("/vdj/group/%d/master" % (m % 3 + 1), (v + m) % 256) for m in range(per_bundle)])
                for v in range(16)]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        start = time.monotonic()
        n = 0
        while True:
            now = time.monotonic()
            if now - start >= seconds:
                break
            due = int((now - start) * rate)
            while n < due:
                try:
                    s.sendto(variants[n % len(variants)], ("127.0.0.1", port))
                except OSError:
                    pass
                n += 1
            time.sleep(0.001)
    sent.value = n


class Flood:
    """`rate` bundles/s of `per_bundle` master messages to the console's OSC port for `seconds`."""

    def __init__(self, port, rate=4000, per_bundle=100, seconds=10.0):
        self._sent = multiprocessing.Value("q", 0)
        self._proc = multiprocessing.Process(target=_send, args=(port, rate, per_bundle, seconds, self._sent),
                                             daemon=True)
        self._proc.start()

    def join(self):
        self._proc.join()
        return self._sent.value


def count_frames(artnet, seconds):
    """ArtDmx packets that arrive on the socket within `seconds`, per second."""
    end = time.monotonic() + seconds
    n = 0
    start = time.monotonic()
    while True:
        left = end - time.monotonic()
        if left <= 0:
            break
        artnet.settimeout(left)
        try:
            data = artnet.recv(2048)
        except socket.timeout:
            break
        if data[:8] == b"Art-Net\0" and struct.unpack("<H", data[8:10])[0] == 0x5000:
            n += 1
    return n / (time.monotonic() - start)


def page_answer_seconds(url, timeout=30):
    start = time.monotonic()
    with urllib.request.urlopen(url, timeout=timeout) as r:
        r.read()
    return time.monotonic() - start


class Usage:
    """RSS (largest seen) and CPU share of a process between start() and stop()."""

    def __init__(self, pid):
        self.pid = pid
        self.hz = os.sysconf("SC_CLK_TCK")

    def _ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def rss_mb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def start(self):
        self._t0, self._w0 = self._ticks(), time.monotonic()

    def stop(self):
        return 100.0 * (self._ticks() - self._t0) / self.hz / (time.monotonic() - self._w0)
