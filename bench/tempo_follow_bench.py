#!/usr/bin/env python3
"""How fast the tempo tracker follows real music, and how soon the first beat comes at any level.

For every rendered track (BPM from its LMMS project, or from its Hydrogen song for those in
TRACKS_DIR/h2): seconds until the tracker holds the tempo (within 0.5 BPM, for good) after the music
starts, after a DJ's 8 s crossfade into the track of the nearest tempo pitched 4 BPM slower, and after
a +3 % pitch nudge; the seconds a wrong tempo was shown before that, and whether a value between the
two tempos was shown; and the seconds to the first beat (any band) with the excerpt's peaks at -30,
-20 and 0 dBFS. Tempos above 160 count at half (the tracker keeps lights in half time there).

Usage: tempo_follow_bench.py ANALYSE TRACKS_DIR [NAME_PART]
ANALYSE is a command that takes one audio file and prints `vdj-tool analyse` JSON
(e.g. "BUILD/vdj-tool analyse")."""
import glob, json, math, os, re, shlex, subprocess, sys, tempfile, zlib

analyse, tracks = shlex.split(sys.argv[1]), sys.argv[2]
only = sys.argv[3] if len(sys.argv) > 3 else ""
work = tempfile.mkdtemp(prefix="vdj_tempo_follow_")  # the last track's material stays there
BUF = 1024 / 44100
FADE = 8.0


def track_bpm(wav):
    """The tempo stated by the project (LMMS) or song (Hydrogen) the track was rendered from."""
    name = os.path.splitext(os.path.basename(wav))[0]
    if os.path.basename(os.path.dirname(wav)) == "h2":
        data = open(f"/usr/share/hydrogen/data/demo_songs/{name}.h2song", "rb").read()
        return float(re.search(rb"<bpm>([0-9.]+)<", data).group(1))
    demos = "/usr/share/lmms/projects/demos"
    path = (glob.glob(f"{demos}/{name}.mmp*") + glob.glob(f"{demos}/*/{name}.mmp*"))[0]
    data = open(path, "rb").read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])
    return float(re.search(rb'<head[^>]*\sbpm="([0-9.]+)"', data).group(1))


def fold(bpm):
    while bpm >= 160:
        bpm /= 2
    while bpm < 80:
        bpm *= 2
    return bpm


def sox(*args):
    subprocess.run(["sox", "-D", "-q", *args], check=True)


def run(path):
    return json.loads(subprocess.run(analyse + [path], capture_output=True, text=True, check=True).stdout)


def follow(changes, true_bpm, after):
    """Seconds after `after` from which the tempo stays within 0.5 BPM of the truth (0: it already did, None:
    never), and the seconds of a wrong tempo shown after `after` before that."""
    true10 = round(fold(true_bpm) * 10)
    ok = lambda v: abs(v - true10) <= 5
    value = next((v for buf, v in reversed(changes) if (buf + 1) * BUF <= after), 0)
    settled = 0.0 if value and ok(value) else None
    wrong, last_t = 0.0, after
    for buf, v in changes:
        t = (buf + 1) * BUF
        if t <= after:
            continue
        if value and not ok(value):
            wrong += t - last_t
        last_t, value = t, v
        if not ok(v):
            settled = None
        elif settled is None:
            settled = t - after
    return settled, wrong


def between(changes, old_bpm, new_bpm, after):
    lo, hi = sorted((round(fold(old_bpm) * 10), round(fold(new_bpm) * 10)))
    return any(lo + 5 < v < hi - 5 for buf, v in changes if (buf + 1) * BUF > after)


def length(path):
    return float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True).stdout)


def excerpt(src, start, seconds, out, *effects):
    sox(src, "-c", "1", out, "trim", f"{start:.4f}", f"{seconds:.4f}", *effects)
    return out


wavs = sorted(glob.glob(os.path.join(tracks, "*.wav")))
wavs += sorted(glob.glob(os.path.join(tracks, "h2", "*.wav")))
bpms = {w: track_bpm(w) for w in wavs}
f = lambda t: "never" if t is None else f"{t:.1f}"
print(f"material of the last track in {work}", file=sys.stderr)
print("| track | BPM | start: s to tempo (s wrong) | crossfade into: s after its end (s wrong, between?) | "
      "nudge +3 %: s (s wrong, between?) | first beat s at -30 / -20 / 0 dBFS |")
print("|---|---|---|---|---|---|")
for i, wav in enumerate(wavs):
    name, bpm = os.path.splitext(os.path.basename(wav))[0], bpms[wav]
    if only and only not in name:
        continue
    total = length(wav)
    body = 64 * 60 / bpm if total > 64 * 60 / bpm + 30 else 0  # from the 65th beat: past the intro
    # Start: the track as it begins, intro and all.
    j = run(excerpt(wav, 0, min(60, total), os.path.join(work, "start.wav"), "norm", "-1"))
    s_start, w_start = follow(j["tempos"], bpm, 0)
    # Crossfade into the track of the nearest tempo, pitched to 4 BPM slower, as a DJ would choose it.
    target = fold(bpm) - 4
    others = [w for w in wavs if w != wav] or [wav]
    other = min(others, key=lambda w: abs(math.log(fold(bpms[w]) / target)))
    obpm, ototal = bpms[other], length(other)
    obody = 64 * 60 / obpm if ototal > 64 * 60 / obpm + 30 else 0
    speed = target / fold(obpm)
    a_len = min(20.0, total - body - FADE)
    a = excerpt(wav, body, a_len + FADE, os.path.join(work, "a.wav"), "norm", "-1", "fade", "t", "0",
                f"{a_len + FADE:.3f}", f"{FADE}")
    b_len = min(20.0 + FADE, (ototal - obody) / speed - 0.5)
    b = excerpt(other, obody, b_len * speed, os.path.join(work, "b.wav"), "speed", f"{speed:.5f}",
                "norm", "-1", "fade", "t", f"{FADE}", "pad", f"{a_len:.3f}")
    x = os.path.join(work, "x.wav")
    sox("-m", a, b, x, "norm", "-1")
    j = run(x)
    s_x, w_x = follow(j["tempos"], target, a_len + FADE)
    b_x = between(j["tempos"], fold(bpm), target, a_len)
    # Nudge: 20 s as it is, then 3 % faster.
    n_len = min(20.0, (total - body) / 2.1)
    p1 = excerpt(wav, body, n_len, os.path.join(work, "n1.wav"))
    p2 = excerpt(wav, body + n_len, n_len * 1.03, os.path.join(work, "n2.wav"), "speed", "1.03")
    n = os.path.join(work, "n.wav")
    sox(p1, p2, n, "norm", "-1")
    j = run(n)
    s_n, w_n = follow(j["tempos"], fold(bpm) * 1.03, n_len)
    b_n = between(j["tempos"], fold(bpm), fold(bpm) * 1.03, n_len)
    # Levels.
    firsts = []
    for level in (30, 20, 0):
        e = excerpt(wav, body, min(20, total - body), os.path.join(work, "l.wav"), "norm",
                    f"-{level}" if level else "-0.1")
        j = run(e)
        firsts.append((j["beats"][0][0] + 1) * BUF if j["beats"] else None)
    yn = lambda v: "yes" if v else "no"
    into = os.path.splitext(os.path.basename(other))[0]
    print(f"| {name} | {bpm:g} | {f(s_start)} ({w_start:.1f}) | {into}: {f(s_x)} ({w_x:.1f}, {yn(b_x)}) | "
          f"{f(s_n)} ({w_n:.1f}, {yn(b_n)}) | {' / '.join(f(t) for t in firsts)} |", flush=True)
