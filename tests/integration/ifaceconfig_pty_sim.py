# A simulated USB-DMX interface on a pty that drives the real IfaceConfig through its test hook.
import json
import os
import queue
import select
import subprocess
import sys
import threading
import time
import tty

PROGRAM = sys.argv[1]
DEADLINE = 10.0


class Interface:
    """The interface end of a pty; the program opens the other end with --port."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.got = b""

    def expect(self, want, what):
        end = time.monotonic() + DEADLINE
        while len(self.got) < len(want) and time.monotonic() < end:
            if select.select([self.master], [], [], 0.1)[0]:
                self.got += os.read(self.master, 4096)
        head, self.got = self.got[: len(want)], self.got[len(want):]
        assert head == want, f"{what}: want {want.hex(' ')}, got {head.hex(' ')}"

    def expect_quiet_prefix(self, prefix, size, what):
        self.expect(prefix, what)
        end = time.monotonic() + DEADLINE
        while len(self.got) < size - len(prefix) and time.monotonic() < end:
            if select.select([self.master], [], [], 0.1)[0]:
                self.got += os.read(self.master, 4096)
        body, self.got = self.got[: size - len(prefix)], self.got[size - len(prefix):]
        assert len(body) == size - len(prefix), f"{what}: short"
        return body

    def send(self, data):
        os.write(self.master, data)

    def hang_up(self):
        os.close(self.master)
        os.close(self.slave)


class Program:
    def __init__(self, args, answer="yes"):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", IFACECONFIG_TEST_HOOK="1",
                   IFACECONFIG_TEST_ANSWER=answer)
        self.proc = subprocess.Popen([PROGRAM] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, bufsize=1)
        # A reader thread: lines may arrive several at a time into the pipe's buffer.
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for text in self.proc.stdout:
            self.lines.put(text)
        self.lines.put("")

    def line(self):
        try:
            text = self.lines.get(timeout=DEADLINE)
        except queue.Empty:
            raise AssertionError("no output from the program")
        assert text, "program ended"
        return json.loads(text)

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        reply = self.line()
        messages = []
        while "done" not in reply and "caption" not in reply:
            assert "error" not in reply, reply
            messages.append(reply)
            reply = self.line()
        return reply, messages

    def state(self):
        return self.command("state")[0]

    def wait_state(self, done, what):
        """Asks for the controls until they show what the last record should have set."""
        end = time.monotonic() + DEADLINE
        s = self.state()
        while not done(s) and time.monotonic() < end:
            time.sleep(0.01)
            s = self.state()
        assert done(s), f"{what}: {s}"
        return s

    def wait(self):
        return self.proc.wait(timeout=DEADLINE)


def setup_record(rev, flags, watchdog, timing):
    return bytes([0xFA, *rev, 0, 0, 0, 0, 0, 0, flags, watchdog, *timing, 0xAF])


def blackout_record(slots):
    body = b"".join(bytes([a >> 8, a & 0xFF, v]) for a, v in slots)
    return b"\xfc" + body + b"\xcf"


def check(cond, what):
    assert cond, what


def main_session():
    iface = Interface()
    prog = Program(["--port", iface.path], answer="yes")
    iface.expect(b"\xfe\x02\xef", "start-up query 1")
    # A damaged record first: 17 bytes, must change nothing.
    iface.send(bytes([0xFA, 9, 9, 9] + [0] * 13))
    # It arrives during the start-up pause, so it is handled before the next command is read.
    iface.expect(b"\xfe\x01\xef", "start-up query 2")
    s = prog.state()
    check(s["status"] == "", f"damaged record applied: {s['status']}")
    check(s["caption"] == "Veltrano DJ - USB to DMX512 - Setup II", s["caption"])
    check(s["page"] == "+ + + +", s["page"])
    check(s["Label5"] == "frame rate 43.2Hz", s["Label5"])
    check(s["ComboBoxTime.count"] == 58 and s["ComboReset.count"] == 29, "list sizes")

    # Set-up: rev 2.1.7, flags black-out + value (soft off), watchdog 10 s, 512 ch, frame wait 9.
    iface.send(setup_record((2, 1, 7), 0x05, 10, (4, 2, 3, 1, 9)))
    # Boxes that change state send the black-out settings back; the timing is not echoed.
    iface.expect(b"\xfe\x0e\x01\x0a", "soft box cleared")
    iface.expect(b"\xfe\x0e\x05\x0a", "value box set")
    iface.send(blackout_record([(300, 128), (0, 77), (3, 200)] + [(k, 10 + k) for k in range(4, 17)]))
    s = prog.wait_state(lambda s: s["ComboBoxADR"] == 299, "black-out record")
    want = {"status": "Rev. 2.1.7", "ComboBoxTime": 7, "ComboBoxTime.text": "10sec", "DMXChannelGroup": 4,
            "ComboFrameWait": 9, "ComboReset": 2, "ComboMake": 3, "ComboMakeFrame": 1,
            "CheckBox_BlackOut": True, "CheckBox_Soft": False, "CheckBox_BlachOut_Val": True,
            "Label5": "frame rate 29.2Hz", "LabelProgPos": "1", "ComboBoxADR": 299, "ComboBoxDAT": 128,
            "Shape1": "maroon", "CheckBox1": False}
    for key, value in want.items():
        check(s[key] == value, f"{key}: want {value!r}, got {s[key]!r}")
    faders = s["faders"]
    check(faders[2] == {"FB": "3", "LB": "200", "value": 200}, faders[2])
    check(faders[5] == {"FB": "6", "LB": "16", "value": 16}, faders[5])
    check(faders[0]["LB"] == "0", faders[0])

    # Fader 3 at bank offset 20.
    prog.command("set TrackBar2 20")
    prog.command("set XTrackBar3 99")
    iface.expect(b"\xfe\x0b\x00\x17\x63\xef", "fader 3 at offset 20")
    s = prog.state()
    check(s["faders"][2] == {"FB": "23", "LB": "99", "value": 99}, s["faders"][2])

    # Write Value: slot 1 at 300 = 128; slot 2 at address 0 sends value 0.
    prog.command("click ButtonWriteLightVal")
    body = iface.expect_quiet_prefix(b"\xfe\x02", 51, "write black-out values")
    check(body[:9] == bytes([0x01, 0x2C, 0x80, 0x00, 0x00, 0x00, 0x00, 0x03, 0xC8]), body[:9].hex(" "))
    check(body[-1] == 0xEF, "end byte")

    # A value outside the shown bank is sent as a channel value.
    prog.command("set ComboBoxDAT 50")
    iface.expect(b"\xfe\x05\x01\x2c\x32\xef", "channel value")

    # Slot 2 may not take address 3 (slot 3 has it); the bank still moves.
    prog.command("click ButtonDown")
    _, messages = prog.command("set ComboBoxADR 2")
    check({"message": "Channel not more free !!!"} in messages, messages)
    s = prog.state()
    check(s["LabelProgPos"] == "2" and s["ComboBoxADR"] == -1 and s["TrackBar2"] == 2, s)

    # Choosing 32 channels sets frame wait 18 and sends the timing.
    prog.command("set DMXChannelGroup 0")
    iface.expect(b"\xfe\x0f\x00\x02\x03\x01\x12", "timing")
    check(prog.state()["ComboFrameWait"] == 18, "frame wait of 32 channels")

    # Auto WatchDog: the whole frame, then watchdog messages.
    prog.command("click CheckBox1")
    frame = iface.expect_quiet_prefix(b"\xb0\x00", 514, "DMX frame")
    check(frame[299] == 50 and frame[22] == 99 and frame[2] == 200 and frame[0] == 0, "frame values")
    iface.expect(b"\xfe\x04", "watchdog")
    iface.expect(b"\xfe\x04", "watchdog again")
    prog.command("click CheckBox1")
    check(prog.state()["Shape1"] == "maroon", "lamp off")

    # Fader panel on the Black Out page only.
    prog.command("set pages 2")
    prog.command("click Button3")
    s = prog.state()
    check(s["Panel2"] and s["height"] > 273, s["height"])
    prog.command("set pages 1")
    check(not prog.state()["Panel2"], "panel on another page")

    # Exit: question answered yes stores the parameters, then leaves set-up.
    prog.proc.stdin.write("close\n")
    prog.proc.stdin.flush()
    check(prog.line() == {"question": "Save parameters and exit?", "answer": "yes"}, "exit question")
    end = time.monotonic() + DEADLINE
    while not iface.got.endswith(b"\xfe\x10\x01\xfe\x0a") and time.monotonic() < end:
        if select.select([iface.master], [], [], 0.1)[0]:
            iface.got += os.read(iface.master, 4096)
    check(iface.got.endswith(b"\xfe\x10\x01\xfe\x0a"), f"exit bytes: {iface.got[-8:].hex(' ')}")
    check(prog.wait() == 0, "exit code")
    print("main session ok")


def device_error_session():
    iface = Interface()
    prog = Program(["--port", iface.path], answer="yes")
    iface.expect(b"\xfe\x02\xef", "start-up query 1")
    iface.expect(b"\xfe\x01\xef", "start-up query 2")
    # Two records in one write are both applied.
    iface.send(setup_record((3, 0, 1), 0x03, 60, (2, 0, 0, 0, 5)) +
               blackout_record([(k, k) for k in range(1, 17)]))
    s = prog.wait_state(lambda s: s["faders"][15]["LB"] == "16", "records in one read")
    check(s["status"] == "Rev. 3.0.1" and s["ComboBoxTime.text"] == "60sec", s)
    check(s["faders"][15]["LB"] == "16", s["faders"][15])
    check(s["DMXChannelGroup"] == 2 and s["ComboFrameWait"] == 5, s)
    # Fields outside their lists are ignored; the rest of the record is applied.
    iface.send(setup_record((4, 0, 0), 0x03, 2, (7, 99, 1, 200, 250)))
    s = prog.wait_state(lambda s: s["status"] == "Rev. 4.0.0", "record with bad fields")
    want = {"ComboBoxTime.text": "60sec", "DMXChannelGroup": 2, "ComboReset": 0, "ComboMake": 1,
            "ComboMakeFrame": 0, "ComboFrameWait": 5}
    for key, value in want.items():
        check(s[key] == value, f"{key}: want {value!r}, got {s[key]!r}")
    iface.hang_up()
    check(prog.line() == {"message": "Device error"}, "device error message")
    reply, _ = prog.command("click ButtonWriteLightVal")  # sends nothing, does not fail
    prog.proc.stdin.write("close\n")
    prog.proc.stdin.flush()
    check(prog.wait() == 0, "exit after device error")
    print("device error session ok")


def missing_device_sessions():
    for args in ([], ["--port", "/nonexistent/tty"]):
        prog = Program(args)
        check(prog.line() == {"message": "! ! ! USB TO DMX DEVICE NOT PRESENT ! ! !"}, f"message for {args}")
        check(prog.wait() != 0, "program ends")
    print("missing device ok")


main_session()
device_error_session()
missing_device_sessions()
