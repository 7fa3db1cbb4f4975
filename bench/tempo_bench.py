#!/usr/bin/env python3
"""Seconds to the first beat and to a tempo within 0.5 BPM: beat average, tempo tracker and aubio, side by side.

Called by run_tempo_bench.sh with BUILD_DIR, the folder of rendered tracks and optionally a part of the track
names to run alone; prints a Markdown table."""
import glob, json, os, re, struct, subprocess, sys, tempfile, wave, zlib

build, tracks = sys.argv[1], sys.argv[2]
only = sys.argv[3] if len(sys.argv) > 3 else ""  # a part of the track names to run alone
tool = os.path.join(build, "vdj-tool")
demos = "/usr/share/lmms/projects/demos"
kit = "/usr/share/hydrogen/data/drumkits/ElectricEmpireKit/"
work = tempfile.mkdtemp(prefix="vdj_tempo_bench_")
BUF = 1024 / 44100


def project_bpm(name):
    path = (glob.glob(f"{demos}/{name}.mmp*") + glob.glob(f"{demos}/*/{name}.mmp*"))[0]
    data = open(path, "rb").read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])
    return float(re.search(rb'<head[^>]*\sbpm="([0-9.]+)"', data).group(1))


def sox(*args):
    subprocess.run(["sox", "-D", "-q", *args], check=True)


def decode(sample):
    raw = subprocess.run(["sox", "-D", "-q", kit + sample, "-t", "raw", "-r", "44100", "-c", "1", "-b", "16",
                          "-e", "signed", "-"], capture_output=True, check=True).stdout
    return struct.unpack("<%dh" % (len(raw) // 2), raw)


def drum_loop(path, bpm, pattern, seconds=30):
    voices = [(decode("EE_Kick_Hard_1.flac"), pattern[0], 0.9), (decode("EE_Snare_1.flac"), pattern[1], 0.7),
              (decode("EE_Hat_Cl_Dirty.flac"), pattern[2], 0.35)]
    n = 44100 * seconds
    mix = [0.0] * n
    step = 0
    while True:
        at = int(step * 44100 * 15 / bpm)
        if at >= n:
            break
        for samples, steps, gain in voices:
            if steps[step % 16] == "x":
                for j, v in enumerate(samples[: n - at]):
                    mix[at + j] += v * gain
        step += 1
    peak = max(1.0, max(abs(v) for v in mix))
    with wave.open(path, "wb") as w:
        w.setnchannels(1), w.setsampwidth(2), w.setframerate(44100)
        w.writeframes(struct.pack("<%dh" % n, *[int(v * 32000 / peak) for v in mix]))


def settled(changes, true10, start=None):
    """Seconds from which the value stays within 0.5 BPM (5 tenths) of the truth; None if it never does."""
    t = None
    for buf, v in changes:
        if abs(v - true10) <= 5:
            if t is None:
                t = (buf + 1) * BUF
        else:
            t = None
    return t


def aubio_settled(path, bpm, length):
    """The shortest prefix (whole seconds) from which `aubio tempo` stays within 0.5 BPM."""
    t = None
    for s in list(range(2, 21)) + [25, 30, 35, 40]:
        if s > length:
            break
        part = os.path.join(work, "prefix.wav")
        sox(path, part, "trim", "0", str(s))
        out = subprocess.run(["aubio", "tempo", "-i", part], capture_output=True, text=True).stdout
        m = re.search(r"([0-9.]+) bpm", out)
        ok = m is not None and abs(float(m.group(1)) - bpm) <= 0.5
        if ok and t is None:
            t = s
        elif not ok:
            t = None
    return t, (float(m.group(1)) if m else 0.0)


material = []
for wav in sorted(glob.glob(os.path.join(tracks, "*.wav"))):
    name = os.path.splitext(os.path.basename(wav))[0]
    bpm = project_bpm(name)
    if only and only not in name:
        continue
    with wave.open(wav) as w:
        seconds = w.getnframes() / w.getframerate()
    start = 64 * 60 / bpm  # from the 65th beat: past the intros, still on the beat grid
    if start + 40 > seconds:  # a short track from its start
        start = 0
    length = min(40, int(seconds - start))
    for level in (1, 20):
        out = os.path.join(work, f"{name}_m{level}.wav")
        sox(wav, out, "trim", f"{start:.4f}", str(length), "norm", f"-{level}")
        material.append((f"{name} (-{level} dBFS)", out, bpm, length))
patterns = {"four": ("x...x...x...x...", "................", "..x...x...x...x."),
            "rock": ("x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x."),
            "breakbeat": ("x.x.......xx....", "....x..x.x..x..x", "x.x.x.x.x.x.x.x.")}
for pname, bpm in (("four", 128), ("rock", 87), ("rock", 120), ("breakbeat", 100), ("breakbeat", 140)):
    if only and only not in "drum loop":
        continue
    out = os.path.join(work, f"{pname}{bpm}.wav")
    drum_loop(out, bpm, patterns[pname])
    material.append((f"drum loop {pname} {bpm}", out, float(bpm), 30))

print("| track | BPM | first beat s | beat average: s to ±0.5 (final) | tracker: s to ±0.5 (final) | aubio tempo: s to ±0.5 (final) |")
print("|---|---|---|---|---|---|")
for label, path, bpm, length in material:
    j = json.loads(subprocess.run([tool, "analyse", path], capture_output=True, text=True, check=True).stdout)
    first = (j["beats"][0][0] + 1) * BUF if j["beats"] else None
    true10 = round(bpm * 10)
    avg_t = settled(j["averages"], true10)
    trk_t = settled(j["tempos"], true10)
    aub_t, aub_final = aubio_settled(path, bpm, length)
    f = lambda t: "never" if t is None else f"{t:.1f}"
    print(f"| {label} | {bpm:g} | {f(first)} | {f(avg_t)} ({j['AverageBpm10'] / 10:.1f}) | "
          f"{f(trk_t)} ({j['TempoBpm10'] / 10:.1f}) | {f(aub_t)} ({aub_final:.1f}) |", flush=True)
