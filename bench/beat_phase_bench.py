#!/usr/bin/env python3
"""The console's steps against the beat grid; called by run_beat_phase_bench.sh with BUILD_DIR and
optionally a part of the track names. Prints a Markdown table."""
import json
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "integration", "lib"))
import music  # noqa: E402
from remote_rig import Console, wait_for  # noqa: E402

build = sys.argv[1]
only = sys.argv[2] if len(sys.argv) > 2 else ""
TRACKS = [("TR808kit-demo", "syncopated kick"),
          ("Shovon-ProgressiveHousePluckDemo", "straight kick"), ("EsoXLB-CPU", "straight kick")]
MODES = [(1, "Beat BPM"), (2, "Beat Audio")]
SECONDS = 42.0


def bench_project(work):
    """The demo with function 2 a copy of "Start show" whose groups step on every detected beat."""
    project = json.load(open(os.path.join(here, "..", "data", "demo", "demo_project.json")))
    functions = project["Projects"][0]["Functions"]
    start = next(f for f in functions if f["Function"] == 1)
    audio = json.loads(json.dumps(start))
    audio["Function"], audio["Name"] = 2, "Start show on beats"
    for g in audio["Groups"]:
        g["ClockMode"] = 2
    project["Projects"][0]["Functions"] = [start, audio]
    path = os.path.join(work, "bench_project.json")
    json.dump(project, open(path, "w"))
    out = os.path.join(work, "show")
    subprocess.run([os.path.join(build, "vdj-tool"), "projectdir", "build", path, "-o", out, "--program-dir", build],
                   check=True, stdout=subprocess.DEVNULL)
    return out


def run(show, raw, bpm, function):
    work = tempfile.mkdtemp(prefix="vdj-beat-bench-")
    fifo = os.path.join(work, "linein.fifo")
    player = music.Player(fifo)
    player.start()
    console = Console(build, show_dir=show, line_input=fifo)
    recorder = music.Recorder(console.artnet)
    recorder.start()
    try:
        player.play(raw, loops=4)
        wait_for("the music", lambda: player.t0 is not None)
        time.sleep(1.0)
        console.osc("/vdj/standby", 0)
        console.osc("/vdj/function/%d" % function, 1)
        start = time.monotonic()
        time.sleep(SECONDS)
    finally:
        recorder.close()
        console.close()
        player.close()
    steps = music.steps(recorder.frames, range(101, 109))
    follow = music.follow_time(steps, player.t0, start, bpm)
    since = start - player.t0 + 8.0
    return music.phase(steps, player.t0, bpm, since, since + 30.0), follow


def main():
    work = tempfile.mkdtemp(prefix="vdj-beat-bench-")
    show = bench_project(work)
    print("| track | material | BPM | mode | median ms | IQR ms | stdev ms | steps | follows after s |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, what in TRACKS:
        if only and only not in name:
            continue
        raw, bpm = music.render(name, os.path.join(build, "test_tracks"))
        for function, mode in MODES:
            ph, follow = run(show, raw, bpm, function)
            f = "never" if follow is None else "%.1f" % follow
            if ph is None:
                print("| %s | %s | %g | %s | - | - | - | - | %s |" % (name, what, bpm, mode, f))
            else:
                print("| %s | %s | %g | %s | %+.1f | %.1f | %.1f | %d | %s |" % (
                    name, what, bpm, mode, ph["median"], ph["iqr"], ph["stdev"], ph["count"], f))
            sys.stdout.flush()


main()
