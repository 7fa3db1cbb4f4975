"""The real console's Art-Net frame rate, RSS and CPU share with and without an OSC flood from loopback
(bundles of master messages at a set rate), and how long the page takes to answer meanwhile."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from osc_flood import Flood, Usage, count_frames, page_answer_seconds  # noqa: E402
from remote_rig import Console  # noqa: E402

program_dir, seconds, rate, per_bundle = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])


def measure(console, usage, name, flood=None):
    time.sleep(1)
    console.drain()
    usage.start()
    fps = count_frames(console.artnet, seconds)
    cpu = usage.stop()
    answer = page_answer_seconds(console.url)
    sent = flood.join() if flood else 0
    print("%-10s Art-Net %5.1f frames/s   console CPU %5.1f %% of one core   RSS %6.1f MB   page answer %5.3f s%s"
          % (name, fps, cpu, usage.rss_mb(), answer,
             "   (%d bundles sent, %.0f/s)" % (sent, sent / (seconds + 1.5)) if flood else ""))


console = Console(program_dir)
try:
    console.osc("/vdj/standby", 0)
    console.osc("/vdj/function/1", 1)
    usage = Usage(console.proc.pid)
    measure(console, usage, "no flood")
    flood = Flood(console.osc_port, rate=rate, per_bundle=per_bundle, seconds=seconds + 1.5)
    measure(console, usage, "flood", flood)
    measure(console, usage, "after")
    print("flood: %d bundles/s of %d master messages from loopback" % (rate, per_bundle))
finally:
    console.close()
