"""A flood of OSC bundles (4,000 a second of 100 master messages each, from loopback, so allowed) against the
real console: the engine keeps sending Art-Net frames at about its rate, the page still answers at once, and
a message sent after the flood still acts."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from osc_flood import Flood, count_frames, page_answer_seconds  # noqa: E402
from remote_rig import Console, wait_for  # noqa: E402


def lit(frame):
    return sum(1 for v in frame if v)


console = Console(sys.argv[1])
try:
    # Standby off and a recall, so frames carry light that the masters then move. Art-Net sends a frame
    # when the output changes: 50 master moves a second make the console send at its full rate.
    console.osc("/vdj/standby", 0)
    console.osc("/vdj/function/1", 1)
    gentle = Flood(console.osc_port, rate=50, per_bundle=3, seconds=4)
    time.sleep(0.5)
    console.drain()
    quiet = count_frames(console.artnet, 3)
    gentle.join()
    assert quiet > 10, "the console sends %.1f frames/s while its masters move" % quiet

    flood = Flood(console.osc_port, rate=4000, per_bundle=100, seconds=8)
    time.sleep(1)
    console.drain()
    during = count_frames(console.artnet, 4)
    answer = page_answer_seconds(console.url)
    sent = flood.join()
    print("frames/s with masters moving %.1f, during the flood %.1f (%d bundles sent); page answered in %.2f s"
          % (quiet, during, sent, answer))
    # Generous against a loaded machine; a starved engine sends one frame a second.
    assert during >= max(5.0, 0.25 * quiet), "the flood took the output from %.1f to %.1f frames/s" % (quiet, during)
    assert answer < 5, "the page took %.1f s to answer during the flood" % answer

    # After the flood the console still acts on a single message at once.
    console.osc("/vdj/standby", 1)
    console.drain()
    wait_for("a dark output in Standby after the flood", lambda: lit(console.frame()) == 0, timeout=10)
finally:
    console.close()
