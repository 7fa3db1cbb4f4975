"""Press-to-engine latency of the remote page and of OSC.

The console writes the live values and then pushes the new state to the pages, in the same turn of its
event loop; so the time from a press to the pushed state that shows it is an upper bound of
press-to-engine. Two presses: a group master (a single live value) and a function key (a whole recall).
Browser: the page's own script sends the press and times the state that comes back. OSC: a UDP sender
and a WebSocket observer in this process, on one clock."""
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
    print("%-22s presses %4d   median %6.2f ms   p99 %6.2f ms   max %6.2f ms"
          % (name, len(ms), statistics.median(ms), p99, ms[-1]))


console = Console(program_dir)
page = None
try:
    first = StateSocket(console.http_port)
    keys = [i + 1 for i, k in enumerate(first.state()["keys"]) if k["look"] == "stored"][:2]
    first.close()
    assert len(keys) == 2, "the demo show needs two stored functions on bank 1"

    page = Browser()
    page.open(console.url)
    page.wait_js("PIN form", "!document.getElementById('login').hidden")
    page.js("document.getElementById('pin').value = '%s'; document.getElementById('enter').click(); true" % PIN)
    page.wait_js("remote page", "!document.getElementById('remote').hidden")
    browser = page.js("""(async () => {
      const ws = await new Promise(ok => { const w = new WebSocket('ws://' + location.host + '/ws');
                                           w.onmessage = () => ok(w); });
      const time = async (line, done) => {
        const t0 = performance.now();
        await new Promise(ok => { ws.onmessage = e => { if (done(JSON.parse(e.data))) ok(); }; ws.send(line); });
        const ms = performance.now() - t0;
        await new Promise(ok => setTimeout(ok, 5));
        return ms;
      };
      const master = [], fn = [];
      for (let i = 0; i < %d; i++) {
        const v = i %% 2 ? 100 : 200;
        master.push(await time('master 1 ' + v, s => s.groups[0].master === v));
        const key = [%d, %d][i %% 2];
        fn.push(await time('function ' + key, s => s.keys[key - 1].look === 'live'));
      }
      ws.close();
      return {master, fn};
    })()""" % (presses, keys[0], keys[1]))
    page.close()
    page = None

    # A fresh observer, so no state of the browser round is still queued for it.
    observer = StateSocket(console.http_port)
    observer.state()

    def osc_time(address, arg, done):
        t0 = time.perf_counter()
        console.osc(address, arg)
        while not done(observer.state()):
            pass
        ms = (time.perf_counter() - t0) * 1000
        time.sleep(0.005)
        return ms

    osc_master, osc_fn = [], []
    for i in range(presses):
        v = 100 if i % 2 else 200
        osc_master.append(osc_time("/vdj/group/1/master", v, lambda s, v=v: s["groups"][0]["master"] == v))
        key = keys[i % 2]
        osc_fn.append(osc_time("/vdj/function/%d" % key, 1, lambda s, key=key: s["keys"][key - 1]["look"] == "live"))
    observer.close()
    print("press to pushed state (upper bound of press to engine), console and sender on this machine, loopback:")
    report("browser: group master", browser["master"])
    report("OSC:     group master", osc_master)
    report("browser: function key", browser["fn"])
    report("OSC:     function key", osc_fn)
finally:
    if page:
        page.close()
    console.close()
