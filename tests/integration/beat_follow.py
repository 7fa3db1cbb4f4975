"""Out of the box: the demo, Standby off, "Start show" recalled, music playing: the groups step on the
music's beats within seconds, with nothing else touched. On the beat: over the following 30 s the steps
of a straight-kick song lie within a few ms of its beat grid, with a small spread."""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import music  # noqa: E402
from remote_rig import Console, wait_for  # noqa: E402

# Bounds with room for a loaded two-core machine; the benchmark (bench/run_beat_phase_bench.sh) reports
# the figures themselves.
FOLLOW_WITHIN_S = 7.0
MEDIAN_MS = 15.0
IQR_MS = 20.0


def main(program_dir):
    raw, bpm = music.render("Shovon-ProgressiveHousePluckDemo", os.path.join(program_dir, "test_tracks"))
    work = tempfile.mkdtemp(prefix="vdj-beat-")
    fifo = os.path.join(work, "linein.fifo")
    player = music.Player(fifo)
    player.start()
    console = Console(program_dir, line_input=fifo)
    recorder = music.Recorder(console.artnet)
    recorder.start()
    try:
        player.play(raw, loops=3)
        wait_for("the music", lambda: player.t0 is not None)
        time.sleep(1.0)  # the DJ's music is playing
        console.osc("/vdj/standby", 0)
        console.osc("/vdj/function/1", 1)
        start = time.monotonic()
        time.sleep(40.0)
    finally:
        recorder.close()
        console.close()
        player.close()
    # Group 1 of the demo: its eight PARs on channels 101..108.
    steps = music.steps(recorder.frames, range(101, 109))
    if os.environ.get("VDJ_BEAT_DUMP"):
        with open(os.environ["VDJ_BEAT_DUMP"], "w") as f:
            json.dump({"t0": player.t0, "start": start, "bpm": bpm, "steps": steps}, f)
    failures = []
    follow = music.follow_time(steps, player.t0, start, bpm)
    print("steps: %d, following after %s s" % (len(steps), "never" if follow is None else "%.2f" % follow))
    if follow is None or follow > FOLLOW_WITHIN_S:
        failures.append("the demo did not follow the music within %.0f s (%s)" % (FOLLOW_WITHIN_S, follow))
    since = start - player.t0 + (follow or 0) + 2.0
    ph = music.phase(steps, player.t0, bpm, since, since + 30.0)
    print("phase over 30 s:", ph)
    if ph is None:
        failures.append("too few steps to measure the phase")
    else:
        if abs(ph["median"]) > MEDIAN_MS:
            failures.append("steps %.1f ms from the beat (median), bound %.0f" % (ph["median"], MEDIAN_MS))
        if ph["iqr"] > IQR_MS:
            failures.append("step spread %.1f ms (IQR), bound %.0f" % (ph["iqr"], IQR_MS))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
