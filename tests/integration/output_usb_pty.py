# A simulated USB-DMX interface on a pty, fed by a USB plug-in through the real host in vdj-tool engine.
import json
import os
import select
import subprocess
import sys
import time
import tty

TOOL, PLUGIN_DIR, PLUGIN, WORK, PROJECT, STATE = sys.argv[1:7]
DEADLINE = 10.0
LINK = os.path.join(WORK, "ttyDMX")  # what a udev name in /dev/serial/by-id is to a real interface


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    err = os.path.join(WORK, "run.err")
    if os.path.exists(err):
        print("--- vdj-tool stderr\n" + open(err).read(), file=sys.stderr)
    sys.exit(1)


class Wire:
    """The interface end of a pty; the plug-in opens the slave through LINK."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        if os.path.lexists(LINK):
            os.unlink(LINK)
        os.symlink(os.ttyname(self.slave), LINK)
        self.buf = b""

    def unplug(self):
        os.unlink(LINK)
        os.close(self.master)
        os.close(self.slave)

    def fill(self, until):
        left = until - time.monotonic()
        if left > 0 and select.select([self.master], [], [], min(left, 0.1))[0]:
            try:
                self.buf += os.read(self.master, 65536)
            except OSError:
                pass

    def messages(self, seconds):
        """(time, kind, values) for every complete message within seconds; a bad byte fails the test."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.fill(end)
            while True:
                m = parse(self)
                if m is None:
                    break
                yield (time.monotonic(),) + m


def parse(w):
    b = w.buf
    if PLUGIN == "vdj_usb":
        if b[:2] == b"\xfe\x04":
            w.buf = b[2:]
            return ("watchdog", None)
        if len(b) >= 2 and b[:2] != b"\xb0\x00":
            fail("unexpected bytes from vdj_usb: " + b[:16].hex(" "))
        if len(b) < 514:
            return None
        w.buf = b[514:]
        return ("frame", list(b[2:514]))
    if PLUGIN == "enttec_pro":
        if b and b[0] != 0x7E:
            fail("a USB Pro message must start with 7E: " + b[:16].hex(" "))
        if len(b) < 4:
            return None
        label, n = b[1], b[2] | (b[3] << 8)
        if label != 6 or n != 513:
            fail(f"want label 6 and length 513, got label {label} length {n}")
        if len(b) < 4 + n + 1:
            return None
        if b[4] != 0 or b[4 + n] != 0xE7:
            fail("bad start code or end byte: " + b[:8].hex(" ") + " .. " + b[4 + n: 5 + n].hex(" "))
        w.buf = b[5 + n:]
        return ("frame", list(b[5:4 + n]))
    if b and b[0] != 0:
        fail("an Open DMX frame must start with start code 0: " + b[:16].hex(" "))
    if len(b) < 513:
        return None
    w.buf = b[513:]
    return ("frame", list(b[1:513]))


def wait_frame(w, expected, what):
    for t, kind, values in w.messages(DEADLINE):
        if kind == "frame":
            if values != expected:
                diff = [(i + 1, values[i], expected[i]) for i in range(512) if values[i] != expected[i]][:8]
                fail(f"{what}: the frame differs from the engine's universe (channel, got, expected): {diff}")
            return t
    fail(what + ": no frame within %d s" % DEADLINE)


def main():
    expected = json.loads(subprocess.run([TOOL, "engine", "--project", PROJECT, "--state", STATE, "--ticks", "5"],
                                         check=True, capture_output=True, text=True).stdout)["universe"]
    if not any(expected):
        fail("the show lights nothing; the test would prove little")
    wire = Wire()
    err = open(os.path.join(WORK, "run.err"), "w")
    tool = subprocess.Popen([TOOL, "engine", "--project", PROJECT, "--state", STATE, "--ticks", "9000",
                             "--realtime", "--plugins", PLUGIN_DIR], stdout=subprocess.PIPE, stderr=err, text=True)

    t0 = wait_frame(wire, expected, "after start")
    # The show stands still now: watch what the plug-in keeps sending.
    seen = {"frame": [t0], "watchdog": []}
    for t, kind, values in wire.messages(2.5):
        if kind == "frame" and values != expected:
            fail("a later frame differs from the engine's universe")
        seen[kind].append(t)
    frames, dogs = seen["frame"], seen["watchdog"]
    if PLUGIN == "vdj_usb":
        if len(frames) != 1:
            fail(f"vdj_usb sent {len(frames)} frames for a universe that did not change")
        if len(dogs) < 3:
            fail(f"only {len(dogs)} watchdogs in 2.5 s")
        gaps = [b - a for a, b in zip(dogs, dogs[1:])]
        print(f"vdj_usb: watchdog every {1000 * sum(gaps) / len(gaps):.0f} ms on average "
              f"({1000 * min(gaps):.0f}..{1000 * max(gaps):.0f} ms)")
    elif PLUGIN == "enttec_pro":
        if len(frames) < 2:
            fail("enttec_pro did not refresh an unchanged universe within 2.5 s")
        print(f"enttec_pro: {len(frames)} messages in 2.5 s for an unchanged universe")
    else:
        fps = (len(frames) - 1) / (frames[-1] - frames[0]) if len(frames) > 1 else 0
        if len(frames) < 10:
            fail(f"opendmx sent only {len(frames)} frames in 2.5 s; it must send nonstop")
        print(f"opendmx: {fps:.1f} frames per second on the pty (rate 30)")

    # Unplugged: the engine must go on; plugged in again (a new pty behind the same name): frames resume.
    wire.unplug()
    time.sleep(1.5)
    if tool.poll() is not None:
        fail("vdj-tool ended when the interface went away")
    wire = Wire()
    back = time.monotonic()
    t = wait_frame(wire, expected, "after the interface came back")
    print(f"{PLUGIN}: sending resumed {1000 * (t - back):.0f} ms after the interface came back")
    if PLUGIN == "vdj_usb":
        if not any(kind == "watchdog" for _, kind, _ in wire.messages(2.0)):
            fail("no watchdog after the interface came back")

    out, _ = tool.communicate(timeout=30)
    err.close()
    if tool.returncode != 0:
        fail(f"vdj-tool ended with {tool.returncode}")
    if json.loads(out)["universe"] != expected:
        fail("vdj-tool printed another universe")
    log = open(os.path.join(WORK, "run.err")).read()
    if "lost" not in log or "retrying" not in log:
        fail("the lost interface was not reported")
    print("1 passed, 0 failed")


main()
