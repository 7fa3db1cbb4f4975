"""The remote page in a real headless Chromium against the real console, and OSC from a real UDP sender:
a wrong PIN is refused and slows the next try, the right one opens the page, a key pressed on the page
recalls the function in the console (its Art-Net output changes) and every page shows it live."""
import json
import os
import socket
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from remote_rig import PIN, Browser, Console, wait_for  # noqa: E402

program_dir = sys.argv[1]
shot = os.environ.get("VDJ_REMOTE_SHOT")


def login(page, pin):
    page.js("document.getElementById('pin').value = %s; document.getElementById('enter').click(); true"
            % json.dumps(pin))


def key_state(page, n):
    return page.js("document.querySelector('.key[data-n=\"%d\"]').className" % n)


def lit(frame):
    return sum(1 for v in frame if v)


console = Console(program_dir)
pages = []
try:
    # Nothing but the page and its script without a session; no other path, no state without the PIN.
    for path, code in (("favicon.ico", 404), ("../VeltranoDJ.dat", 404), ("login", 405)):
        try:
            urllib.request.urlopen(console.url + path, timeout=2)
            raise AssertionError(path + " was served")
        except urllib.error.HTTPError as e:
            assert e.code in (code, 404, 405), (path, e.code)

    page = Browser()
    pages.append(page)
    page.open(console.url)
    page.wait_js("the PIN form", "!document.getElementById('login').hidden")

    # A wrong PIN is refused; the right one right after it must wait; a second later it opens the page.
    login(page, "000000")
    msg = page.wait_js("the refusal", "document.getElementById('msg').textContent")
    assert "wrong PIN" in msg, msg
    assert page.js("document.getElementById('remote').hidden") is True
    login(page, PIN)
    msg = page.wait_js("the slow-down", "(t => t.includes('wait') && t)(document.getElementById('msg').textContent)")
    assert page.js("document.getElementById('remote').hidden") is True
    time.sleep(1.1)
    login(page, PIN)
    page.wait_js("the remote page", "!document.getElementById('remote').hidden && "
                 "document.getElementById('tempo').textContent.includes('BPM')")
    names = page.js("[...document.querySelectorAll('.key')].map(k => k.className + '|' + k.textContent)")
    assert len(names) == 24, names
    stored = [i + 1 for i, n in enumerate(names) if n.startswith("key stored")]
    assert stored, "the demo show's functions are not shown as stored: %s" % names
    key = stored[0]
    assert page.js("document.getElementById('standby').classList.contains('on')") is True, "starts in Standby"

    # The console in Standby sends nothing.
    console.drain()
    assert lit(console.frame()) == 0

    # A second page, logged in by its own PIN entry, sees what the first one does.
    other = Browser()
    pages.append(other)
    other.open(console.url)
    other.wait_js("the second PIN form", "!document.getElementById('login').hidden")
    login(other, PIN)
    other.wait_js("the second page", "!document.getElementById('remote').hidden")

    # Standby off and a function key, pressed with the mouse on the page.
    page.press("#standby")
    page.wait_js("standby off", "!document.getElementById('standby').classList.contains('on')")
    page.press('.key[data-n="%d"]' % key)
    page.wait_js("key %d live" % key, "document.querySelector('.key[data-n=\"%d\"]').classList.contains('live')" % key)
    other.wait_js("key %d live on the other page" % key,
                  "document.querySelector('.key[data-n=\"%d\"]').classList.contains('live')" % key)
    # The recall reached the engine: the console's output is lit now.
    console.drain()
    wait_for("light on the Art-Net output", lambda: lit(console.frame()) > 0, timeout=5)
    if shot:
        page.screenshot(shot)

    # OSC from a UDP sender: blackout and standby; both pages follow.
    console.osc("/vdj/blackout", 1)
    for p in pages:
        p.wait_js("blackout on", "document.getElementById('blackout').classList.contains('on')")
    console.osc("/vdj/blackout", 0)
    console.osc("/vdj/group/2/master", 0.5)
    for p in pages:
        p.wait_js("blackout off, master 2 at 128", "!document.getElementById('blackout').classList.contains('on')"
                  " && document.getElementById('master2').value === '128'")
    other_key = next((n for n in stored if n != key), None)
    if other_key:
        console.osc("/vdj/function/%d" % other_key, 1)
        page.wait_js("key %d live by OSC" % other_key,
                     "document.querySelector('.key[data-n=\"%d\"]').classList.contains('live')" % other_key)
        assert "live" not in key_state(page, key)
    console.osc("/vdj/standby", 1)
    page.wait_js("standby on by OSC", "document.getElementById('standby').classList.contains('on')")
    console.drain()
    wait_for("a dark output in Standby", lambda: lit(console.frame()) == 0, timeout=5)

    # Bank switch from the page.
    page.press('#banks button[data-bank="3"]')
    page.wait_js("bank 3", "document.querySelector('#banks button[data-bank=\"3\"]').classList.contains('on')")

    # Fog Go held on the page says so again every 300 ms, and the release once, at let-go. (The demo has
    # no fog patched, so the key is enabled by hand; what matters here is what the page sends.)
    page.js("window.sent = []; const send0 = WebSocket.prototype.send;"
            "WebSocket.prototype.send = function (m) { window.sent.push(m); return send0.call(this, m); };"
            "const fog = document.getElementById('fog'); fog.disabled = false;"
            "fog.scrollIntoView({block: 'center'}); true")
    box = page.press("#fog", release=False)
    time.sleep(1.2)
    page.release(box)
    sent = page.wait_js("the fog release", "window.sent.includes('fog 0') && window.sent")
    presses = [m for m in sent if m == "fog 1"]
    assert len(presses) >= 3, sent
    assert sent[-1] == "fog 0" and sent.count("fog 0") == 1, sent
    time.sleep(0.7)
    assert page.js("window.sent.filter(m => m === 'fog 1').length") == len(presses), "fog 1 after the release"

    # A WebSocket without the session cookie, or with a made-up one, gets no state and is closed (1008).
    for cookie in ("", "Cookie: vdjremote=00112233445566778899aabbccddeeff\r\n"):
        with socket.create_connection(("127.0.0.1", console.http_port), timeout=5) as s:
            s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n%s\r\n"
                       % (console.http_port, cookie)).encode())
            data = b""
            while b"\r\n\r\n" not in data:
                data += s.recv(4096)
            head, rest = data.split(b"\r\n\r\n", 1)
            while len(rest) < 4:
                chunk = s.recv(4096)
                if not chunk:
                    break
                rest += chunk
            assert rest[:1] == b"\x88" and rest[2:4] == b"\x03\xf0", (cookie, head, rest[:16])
    print("wrong PIN refused and slowed down; the page recalls function %d in the console, both pages and "
          "OSC agree" % key)
finally:
    for p in pages:
        p.close()
    console.close()
