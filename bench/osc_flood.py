"""The real console's Art-Net frame rate, RSS and CPU share with gentle OSC master moves and during a flood from loopback
(bundles of master messages at a set rate), and how long the page takes to answer meanwhile."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from osc_flood import Flood, Usage, count_frames, page_answer_seconds  # noqa: E402
from remote_rig import Console  # noqa: E402

program_dir, seconds, rate, per_bundle = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])


def measure(console, usage, name, flood):
    time.sleep(1)
    console.drain()
    usage.start()
    fps = count_frames(console.artnet, seconds)
    cpu = usage.stop()
    answer = page_answer_seconds(console.url)
    sent = flood.join()
    print("%-10s Art-Net %5.1f frames/s   console CPU %5.1f %% of one core   RSS %6.1f MB   page answer %5.3f s%s"
          % (name, fps, cpu, usage.rss_mb(), answer,
             "   (%d bundles sent, %.0f/s)" % (sent, sent / (seconds + 1.5))))


console = Console(program_dir)
try:
    console.osc("/vdj/standby", 0)
    console.osc("/vdj/function/1", 1)
    usage = Usage(console.proc.pid)
    # Art-Net sends a frame when the output changes: without a flood, 50 gentle master moves a second.
    measure(console, usage, "no flood", Flood(console.osc_port, rate=50, per_bundle=3, seconds=seconds + 1.5))
    measure(console, usage, "flood", Flood(console.osc_port, rate=rate, per_bundle=per_bundle, seconds=seconds + 1.5))
    measure(console, usage, "after", Flood(console.osc_port, rate=50, per_bundle=3, seconds=seconds + 1.5))
    print("no flood: 50 bundles/s of 3 master messages; flood: %d bundles/s of %d master messages; from loopback"
          % (rate, per_bundle))
finally:
    console.close()
