"""Real music for the real console: demo songs of Debian's hydrogen and lmms rendered once (with their
tempo from the song file; a render starts on beat 1), played in real time into a FIFO that an ALSA
`file` PCM captures, and the show's steps read from the Art-Net frames and set against the beat grid."""
import fcntl
import glob
import os
import re
import socket
import statistics
import struct
import subprocess
import threading
import time
import zlib

RATE = 44100
BUFFER = 1024
F_SETPIPE_SZ = 1031
HYDROGEN_SONGS = "/usr/share/hydrogen/data/demo_songs"
LMMS_DEMOS = "/usr/share/lmms/projects/demos"


def song_bpm(path):
    data = open(path, "rb").read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])
    m = re.search(rb'<head[^>]*\sbpm="([0-9.]+)"', data) or re.search(rb"<bpm>([0-9.]+)</bpm>", data)
    return float(m.group(1))


def render(name, folder, beats=None):
    """The demo song `name` (a hydrogen song or an lmms project) as raw unsigned 8-bit mono 44.1 kHz in
    `folder`, rendered once; cut to whole beats (`beats`, default all whole beats) so that a repeat
    keeps the grid. Returns (raw path, bpm)."""
    os.makedirs(folder, exist_ok=True)
    song = glob.glob(f"{HYDROGEN_SONGS}/{name}.h2song") + glob.glob(f"{LMMS_DEMOS}/{name}.mmp*") + \
        glob.glob(f"{LMMS_DEMOS}/*/{name}.mmp*")
    if not song:
        raise FileNotFoundError(name + ": no such demo song (apt-get install hydrogen lmms)")
    song = song[0]
    bpm = song_bpm(song)
    wav = os.path.join(folder, name + ".wav")
    raw = os.path.join(folder, name + ".u8")
    if not os.path.exists(wav):
        part = wav + ".part.wav"
        if song.endswith(".h2song"):
            subprocess.run(["h2cli", "-s", song, "-o", part, "-r", str(RATE), "-b", "16"], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            subprocess.run(["lmms", "--allowroot", "-r", song, "-o", part, "-f", "wav", "-s", str(RATE)],
                           check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(part, wav)
    if not os.path.exists(raw):
        seconds = float(subprocess.run(["soxi", "-D", wav], capture_output=True, text=True, check=True).stdout)
        whole = int(seconds * bpm / 60) if beats is None else beats
        part = raw + ".part"
        subprocess.run(["sox", "-D", "-q", wav, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "8", "-e",
                        "unsigned-integer", part, "trim", "0", "%.6f" % (whole * 60.0 / bpm), "gain", "-n", "-1"],
                       check=True)
        os.replace(part, raw)
    return raw, bpm


class Player(threading.Thread):
    """Plays into a FIFO in real time, 1,024 samples per 23.2 ms, each buffer written once its last sample
    has sounded (as a sound card hands it over). Silence until play(); what the console does not read
    is lost, as on a sound card. `t0` is the monotonic time at which the track's first sample sounded."""

    def __init__(self, fifo):
        super().__init__(daemon=True)
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        # Read-write, so that the console's open does not wait for us, and a full pipe drops instead of blocking.
        self.fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        fcntl.fcntl(self.fd, F_SETPIPE_SZ, 4096)
        self.track = None
        self.t0 = None
        self.stop = threading.Event()
        self._start_at = None
        self.dropped = 0

    def play(self, raw_path, loops=1):
        data = open(raw_path, "rb").read() * loops
        self.track = data
        self._start_at = True

    def run(self):
        silence = b"\x80" * BUFFER
        period = BUFFER / RATE
        base = time.monotonic()
        k = 0
        pos = 0
        while not self.stop.is_set():
            due = base + (k + 1) * period
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            if self._start_at is True and self.t0 is None:
                self.t0 = base + k * period  # this buffer's first sample
            if self.t0 is not None and self.track is not None:
                chunk = self.track[pos:pos + BUFFER]
                pos += BUFFER
                if len(chunk) < BUFFER:
                    chunk += silence[len(chunk):]
            else:
                chunk = silence
            try:
                os.write(self.fd, chunk)
            except BlockingIOError:
                self.dropped += 1
            k += 1

    def close(self):
        self.stop.set()
        self.join(5)
        os.close(self.fd)


class Recorder(threading.Thread):
    """Every ArtDmx frame that reaches `sock`, with its monotonic arrival time."""

    def __init__(self, sock):
        super().__init__(daemon=True)
        self.sock = sock
        self.frames = []
        self.stop = threading.Event()

    def run(self):
        self.sock.settimeout(0.2)
        while not self.stop.is_set():
            try:
                data = self.sock.recv(1024)
            except socket.timeout:
                continue
            except OSError:
                return
            now = time.monotonic()
            if data[:8] == b"Art-Net\0" and struct.unpack("<H", data[8:10])[0] == 0x5000:
                self.frames.append((now, data[18:]))

    def close(self):
        self.stop.set()
        self.join(5)


def steps(frames, channels, quiet=0.08):
    """Arrival times of the frames where the given channels (1-based) start a change after `quiet` s
    without one: the steps of a group, also when its fade spreads a step over several frames."""
    out = []
    last = None
    last_change = -1e9
    for t, data in frames:
        values = tuple(data[c - 1] if c - 1 < len(data) else 0 for c in channels)
        if last is not None and values != last:
            if t - last_change > quiet:
                out.append(t)
            last_change = t
        last = values
    return out


def phase(step_times, t0, bpm, since, until):
    """Offsets in ms of the steps from the nearest beat of the grid (beat 1 at t0), between `since` and
    `until` seconds of music: median, IQR, standard deviation, count."""
    p = 60.0 / bpm
    offs = []
    for s in step_times:
        x = s - t0
        if since <= x <= until:
            offs.append((x - round(x / p) * p) * 1000.0)
    if len(offs) < 4:
        return None
    q = statistics.quantiles(offs, n=4)
    return {"median": statistics.median(offs), "iqr": q[2] - q[0], "stdev": statistics.pstdev(offs),
            "count": len(offs)}


def follow_time(step_times, t0, t_start, bpm, window_ms=40.0, divider=1, run=8):
    """Seconds from `t_start` to the first step of the first `run` steps in a row that lie within
    `window_ms` of a beat (beat 1 at t0) and come once per `divider` beats: when the show follows the
    music. None if it never does."""
    p = 60.0 / bpm
    later = [s for s in step_times if s >= t_start]
    good = []
    for i, s in enumerate(later):
        x = s - t0
        ok = abs(x - round(x / p) * p) * 1000.0 <= window_ms
        if i > 0:
            ok = ok and abs((s - later[i - 1]) - divider * p) <= 0.25 * p
        good.append(ok)
    for i in range(len(later) - run + 1):
        if all(good[i:i + run]):
            return later[i] - t_start
    return None
