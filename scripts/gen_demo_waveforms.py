#!/usr/bin/env python3
"""Writes the demo curves a bed plays in demo mode into data/demo/.

The output is the same on every run and every machine: the only randomness is a fixed-seed
xorshift generator of our own. Files are raw bytes in the live encodings:

  FHR1Demo.dat, FHR2Demo.dat  2400 s of fetal heart rate, bpm, 255 = no value
  UADemo.dat                  2400 s of uterine activity, 0..100
  AFMDemo.dat                 2400 s of fetal movement, 0..100
  ECGDemo.dat                 4288 samples at 250 Hz (every second one is played, 125 Hz), base 128
  RespDemo.dat                120 samples at 60 Hz, one breath
  PlethDemo.dat               48 samples at 60 Hz, one pulse

Usage: scripts/gen_demo_waveforms.py [OUTPUT_DIR]   (default: data/demo beside this script's folder)
"""

import math
import os
import sys

FETAL_SECONDS = 2400
ECG_COUNT = 4288
RESP_COUNT = 120
PLETH_COUNT = 48
BLEND = 60  # seconds over which the end of a fetal curve runs into its start


class Rng:
    """xorshift32: small, fixed, the same everywhere."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 4294967296.0

    def gauss(self):
        u1 = max(self.next(), 1e-12)
        u2 = self.next()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def clamp_byte(v, lo, hi):
    return max(lo, min(hi, int(math.floor(v + 0.5))))


def looped(raw):
    """Cross-fades the extra tail into the start so that the last value runs into the first."""
    out = list(raw[:FETAL_SECONDS])
    for i in range(BLEND):
        w = i / BLEND
        out[i] = (1.0 - w) * raw[FETAL_SECONDS + i] + w * raw[i]
    return out


def bump(t, start, rise, hold, fall):
    """0 outside, 1 on the plateau, cosine ramps."""
    if t < start or t > start + rise + hold + fall:
        return 0.0
    x = t - start
    if x < rise:
        return 0.5 - 0.5 * math.cos(math.pi * x / rise)
    if x < rise + hold:
        return 1.0
    x -= rise + hold
    return 0.5 + 0.5 * math.cos(math.pi * x / fall)


def bell(t, centre, width):
    x = (t - centre) / width
    return math.exp(-0.5 * x * x)


# Contractions: (peak second, peak height above the resting tone, width in seconds).
CONTRACTIONS = [(330, 52, 17), (700, 60, 19), (1010, 48, 16), (1320, 63, 20), (1650, 57, 18),
                (1960, 66, 21), (2240, 50, 17)]
# Accelerations: (start second, height in bpm, plateau seconds).
ACCEL_1 = [(150, 22, 18), (520, 18, 14), (880, 25, 22), (1180, 17, 12), (1500, 21, 20), (1820, 19, 16),
           (2120, 24, 18)]
ACCEL_2 = [(240, 16, 14), (610, 20, 18), (1100, 18, 16), (1420, 15, 12), (1760, 22, 20), (2060, 17, 14)]
# Early decelerations mirror two contractions on FHR1.
DECEL_1 = [(1320, 14), (1960, 16)]
# Short losses of signal, (start, seconds).
LOSS_1 = [(1700, 6)]
LOSS_2 = [(930, 9), (2290, 5)]


def fhr_curve(rng, baseline, accels, decels, phase):
    n = FETAL_SECONDS + BLEND
    ar = 0.0
    out = []
    for t in range(n):
        tt = t % FETAL_SECONDS
        # Slow wander of the baseline, periodic over the whole loop.
        base = baseline + 3.0 * math.sin(2 * math.pi * (tt / FETAL_SECONDS) * 2 + phase)
        # Long-term variability: a few cycles a minute, amplitude drifting a little.
        amp = 2.8 + 1.0 * math.sin(2 * math.pi * tt / 437.0 + phase)
        ltv = amp * math.sin(2 * math.pi * tt / 17.0 + phase) + 0.6 * amp * math.sin(2 * math.pi * tt / 11.0)
        # Short-term variability: first-order autoregressive noise.
        ar = 0.85 * ar + 1.1 * rng.gauss()
        v = base + ltv + ar
        for start, height, hold in accels:
            v += height * bump(tt, start, 12, hold, 14)
        for centre, depth in decels:
            v -= depth * bell(tt, centre, 16)
        out.append(v)
    return looped(out)


def with_losses(values, losses):
    out = [clamp_byte(v, 50, 210) for v in values]
    for start, length in losses:
        for t in range(start, start + length):
            out[t] = 255
    return out


def ua_curve(rng):
    n = FETAL_SECONDS + BLEND
    out = []
    ar = 0.0
    for t in range(n):
        tt = t % FETAL_SECONDS
        ar = 0.8 * ar + 0.6 * rng.gauss()
        v = 12.0 + 1.5 * math.sin(2 * math.pi * tt / 95.0) + ar
        for centre, height, width in CONTRACTIONS:
            v += height * bell(tt, centre, width)
        out.append(v)
    return [clamp_byte(v, 0, 100) for v in looped(out)]


def afm_curve(rng):
    # Movements come with most accelerations and now and then on their own.
    moves = [(s + 4, 8 + int(rng.next() * 10)) for s, _, _ in ACCEL_1[:-1]]
    moves += [(420, 6), (1260, 9), (1590, 5), (2000, 7)]
    out = []
    for t in range(FETAL_SECONDS):
        v = 1.0 + 1.2 * rng.next()
        for start, length in moves:
            if start <= t < start + length:
                v = 25.0 + 55.0 * rng.next()
        out.append(clamp_byte(v, 0, 100))
    return out


def ecg_wave(rng):
    """22 beats in 17.152 s (about 77 bpm) with a little sinus arrhythmia, so the loop is seamless."""
    rate = 250.0
    beats = 22
    mean = ECG_COUNT / beats
    rr = [mean * (1.0 + 0.04 * math.sin(2 * math.pi * k / beats * 3)) for k in range(beats)]
    scale = ECG_COUNT / sum(rr)
    rr = [r * scale for r in rr]
    onsets = []
    t = 0.0
    for r in rr:
        onsets.append(t)
        t += r
    # Waves relative to the R peak, in seconds: (offset, height, width).
    shapes = [(-0.16, 9.0, 0.025), (-0.03, -9.0, 0.008), (0.0, 78.0, 0.010), (0.03, -18.0, 0.010),
              (0.26, 20.0, 0.045)]
    out = []
    for i in range(ECG_COUNT):
        v = 128.0 + 0.8 * rng.gauss()
        for onset in onsets:
            for r_at in (onset + 50.0, onset + 50.0 - ECG_COUNT, onset + 50.0 + ECG_COUNT):
                dt = (i - r_at) / rate
                if -0.3 < dt < 0.5:
                    for off, height, width in shapes:
                        x = (dt - off) / width
                        v += height * math.exp(-0.5 * x * x)
        out.append(clamp_byte(v, 1, 254))
    return out


def resp_wave():
    """One breath in two seconds: a quicker inspiration, a longer expiration."""
    out = []
    for i in range(RESP_COUNT):
        x = i / RESP_COUNT
        if x < 0.4:
            v = 0.5 - 0.5 * math.cos(math.pi * x / 0.4)
        else:
            v = 0.5 + 0.5 * math.cos(math.pi * (x - 0.4) / 0.6)
        out.append(clamp_byte(30 + 170 * v, 0, 254))
    return out


def pleth_wave():
    """One pulse in 0.8 s: a steep upstroke, the dicrotic notch, a slow run-off."""
    out = []
    for i in range(PLETH_COUNT):
        t = i / 60.0
        v = 0.0
        v += 1.0 * math.exp(-0.5 * ((t - 0.14) / 0.055) ** 2)
        v += 0.32 * math.exp(-0.5 * ((t - 0.36) / 0.07) ** 2)
        v += 0.12 * math.exp(-0.5 * ((t - 0.8 - 0.14) / 0.055) ** 2)  # the next upstroke's foot
        out.append(clamp_byte(12 + 72 * v, 0, 100))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "demo")
    os.makedirs(out_dir, exist_ok=True)
    rng = Rng(0x5EED1234)
    files = {
        "FHR1Demo.dat": with_losses(fhr_curve(rng, 140.0, ACCEL_1, DECEL_1, 0.0), LOSS_1),
        "FHR2Demo.dat": with_losses(fhr_curve(rng, 132.0, ACCEL_2, [], 1.3), LOSS_2),
        "UADemo.dat": ua_curve(rng),
        "AFMDemo.dat": afm_curve(rng),
        "ECGDemo.dat": ecg_wave(rng),
        "RespDemo.dat": resp_wave(),
        "PlethDemo.dat": pleth_wave(),
    }
    sizes = {"ECGDemo.dat": ECG_COUNT, "RespDemo.dat": RESP_COUNT, "PlethDemo.dat": PLETH_COUNT}
    for name, data in files.items():
        assert len(data) == sizes.get(name, FETAL_SECONDS), name
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
