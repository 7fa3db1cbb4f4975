"""Press-to-engine latency of the remote page and of OSC.

The console writes the live value first and pushes the new state to the pages right after, in the same
turn of its event loop; so the time from a press to the pushed state that shows it is an upper bound of
press-to-engine. Browser: the page's own script sends the press and times the state that comes back.
OSC: a UDP sender and a WebSocket observer in this process, on one clock."""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from remote_rig import PIN, Browser, Console, StateSocket  # noqa: E402

program_dir, presses = sys.argv[1], int(sys.argv[2])


def report(name, ms):
    ms = sorted(ms)
    p99 = ms[min(len(ms) - 1, int(round(0.99 * len(ms))) - 1)]
    print("%-8s presses %4d   median %6.2f ms   p99 %6.2f ms   max %6.2f ms"
          % (name, len(ms), statistics.median(ms), p99, ms[-1]))


console = Console(program_dir)
page = None
try:
    observer = StateSocket(console.http_port)
    first = observer.state()
    keys = [i + 1 for i, k in enumerate(first["keys"]) if k["look"] == "stored"][:2]
    assert len(keys) == 2, "the demo show needs two stored functions on bank 1"

    # Browser: the page's script alternates two function keys and times each pushed state.
    page = Browser()
    page.open(console.url)
    page.wait_js("PIN form", "!document.getElementById('login').hidden")
    page.js("document.getElementById('pin').value = '%s'; document.getElementById('enter').click(); true" % PIN)
    page.wait_js("remote page", "!document.getElementById('remote').hidden")
    browser_ms = page.js("""(async () => {
      const times = [];
      const ws = await new Promise(ok => { const w = new WebSocket('ws://' + location.host + '/ws');
                                           w.onmessage = () => ok(w); });
      for (let i = 0; i < %d; i++) {
        const key = [%d, %d][i %% 2];
        const t0 = performance.now();
        await new Promise(ok => {
          ws.onmessage = e => { if (JSON.parse(e.data).keys[key - 1].look === 'live') ok(); };
          ws.send('function ' + key);
        });
        times.push(performance.now() - t0);
        await new Promise(ok => setTimeout(ok, 5));
      }
      ws.close();
      return times;
    })()""" % (presses, keys[0], keys[1]))

    # OSC: a datagram per press, the observer's socket sees the state.
    osc_ms = []
    for i in range(presses):
        key = keys[i % 2]
        t0 = time.perf_counter()
        console.osc("/vdj/function/%d" % key, 1)
        while observer.state()["keys"][key - 1]["look"] != "live":
            pass
        osc_ms.append((time.perf_counter() - t0) * 1000)
        time.sleep(0.005)
    observer.close()
    print("press to pushed state (upper bound of press to engine), console on this machine over loopback:")
    report("browser", browser_ms)
    report("OSC", osc_ms)
finally:
    if page:
        page.close()
    console.close()
