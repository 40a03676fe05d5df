#!/usr/bin/env python3
"""Writes the three alarm sounds the viewer plays into data/.

Tones follow the pulse patterns of the IEC 60601-1-8 alarm priorities, so that a midwife can tell
the priority by ear:

  AlarmH.wav  high priority: two bursts of five pulses (3 + 2), 880 Hz, 5000 ms
  AlarmM.wav  medium priority: one burst of three pulses, 660 Hz, 4000 ms
  AlarmL.wav  low priority: one burst of two pulses, 440 Hz, 3000 ms

Each pulse is a fundamental with four harmonics and 20 ms rise and fall. The silence after the
last pulse belongs to the file: the viewer plays a level again only after the file's whole length
(the play times in Viewer/bed/clsAlarmSound.h), which keeps the bursts apart. 16-bit mono PCM at
16 kHz. The output is the same on every run and every machine.

Usage: scripts/gen_alarm_sounds.py [OUTPUT_DIR]   (default: data/ beside this script's folder)
"""

import math
import os
import struct
import sys
import wave

RATE = 16000
RAMP_MS = 20
AMPLITUDE = 0.6  # of full scale, at the pulse's plateau
HARMONICS = (1.0, 0.5, 0.33, 0.25, 0.2)  # relative levels of harmonics 1..5

# name: (fundamental Hz, pulse length ms, pulse start times ms, file length ms)
SOUNDS = {
    "AlarmH.wav": (880, 150, (0, 200, 400, 750, 950, 2100, 2300, 2500, 2850, 3050), 5000),
    "AlarmM.wav": (660, 200, (0, 300, 600), 4000),
    "AlarmL.wav": (440, 250, (0, 400), 3000),
}


def pulse_sample(freq, t, length_s):
    ramp = RAMP_MS / 1000.0
    env = min(1.0, t / ramp, (length_s - t) / ramp)
    norm = sum(HARMONICS)
    v = sum(a * math.sin(2.0 * math.pi * freq * (k + 1) * t) for k, a in enumerate(HARMONICS))
    return AMPLITUDE * max(0.0, env) * v / norm


def render(freq, pulse_ms, starts_ms, total_ms):
    n = RATE * total_ms // 1000
    samples = [0.0] * n
    plen = RATE * pulse_ms // 1000
    for start in starts_ms:
        first = RATE * start // 1000
        for i in range(plen):
            samples[first + i] = pulse_sample(freq, i / RATE, pulse_ms / 1000.0)
    # Rounded half away from zero by hand, so no float formatting differs between machines.
    return b"".join(struct.pack("<h", int(math.floor(s * 32767 + 0.5))) for s in samples)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(out, exist_ok=True)
    for name, (freq, pulse_ms, starts, total) in SOUNDS.items():
        with wave.open(os.path.join(out, name), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(render(freq, pulse_ms, starts, total))


if __name__ == "__main__":
    main()
