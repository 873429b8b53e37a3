#!/usr/bin/env python3
"""Synthesises Quelvox's bundled cue sounds into resources/sounds/.

Every sound is made here from sines, FM pairs and filtered noise, so the repository ships nothing it did not
make itself. The output is deterministic (fixed noise seeds, no timestamps in the files): running the script
again rewrites the same bytes, and a diff of resources/sounds/ only shows a change when a recipe changed.

    python3 tools/generate-cues/generate_cues.py [--out DIR]

Files: mono, 16-bit PCM, 44.1 kHz, 50-600 ms long, peak at -6 dBFS, each with a short raised-cosine fade at
both ends so that starting or stopping a cue never clicks. The theme cues go to DIR/<name>.wav, the stand-ins
for the desktop's named system sounds to DIR/system/<Name>.wav.

Standard library only: it runs wherever python3 does, without a virtual environment.
"""

import argparse
import math
import random
import struct
import wave
from pathlib import Path

RATE = 44100
PEAK = 10 ** (-6.0 / 20.0)  # -6 dBFS leaves headroom for the server's mixing and for volume above 100 %
FADE_IN = 0.002
FADE_OUT = 0.025
TAU = 2.0 * math.pi


# --- building blocks -------------------------------------------------------------------------------------


def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def faded_end(samples, seconds=0.02):
    """Brings a part's own end to zero, so a note cut short inside a longer sound does not click."""
    count = min(frames(seconds), len(samples))
    for i in range(count):
        samples[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / count)
    return samples


def mix_into(target, source, at_seconds=0.0, gain=1.0):
    """Adds `source` into `target` from `at_seconds`, growing `target` as needed."""
    start = frames(at_seconds)
    end = start + len(source)
    if end > len(target):
        target.extend([0.0] * (end - len(target)))
    for i, value in enumerate(source):
        target[start + i] += gain * value
    return target


def decaying_partials(freq, seconds, partials, attack=0.002):
    """A struck tone: (ratio, level, decay time constant) partials, each an exponentially decaying sine."""
    out = []
    for n in range(frames(seconds)):
        t = n / RATE
        value = 0.0
        for ratio, level, tau in partials:
            value += level * math.exp(-t / tau) * math.sin(TAU * freq * ratio * t)
        if t < attack:
            value *= 0.5 - 0.5 * math.cos(math.pi * t / attack)
        out.append(value)
    return faded_end(out)


def fm_bell(freq, seconds, ratio, index, tau, index_tau):
    """Two-operator FM: a bell whose brightness dies away faster than its body."""
    out = []
    for n in range(frames(seconds)):
        t = n / RATE
        modulation = index * math.exp(-t / index_tau) * math.sin(TAU * freq * ratio * t)
        out.append(math.exp(-t / tau) * math.sin(TAU * freq * t + modulation))
    return faded_end(out)


def swept_sine(f_start, f_end, sweep_tau, seconds, amp_tau, drive=1.0):
    """A sine whose pitch falls (or rises) exponentially toward f_end: the 808 drum and the pop."""
    out = []
    phase = 0.0
    for n in range(frames(seconds)):
        t = n / RATE
        freq = f_end + (f_start - f_end) * math.exp(-t / sweep_tau)
        phase += TAU * freq / RATE
        value = math.exp(-t / amp_tau) * math.sin(phase)
        out.append(math.tanh(drive * value) / math.tanh(drive) if drive != 1.0 else value)
    return faded_end(out)


def glide_tone(f_start, f_end, glide_seconds, seconds, attack, release_tau, drive=1.0):
    """A held tone that glides between two pitches, then fades: the 808 bass and the gentle swells."""
    out = []
    phase = 0.0
    for n in range(frames(seconds)):
        t = n / RATE
        if t < glide_seconds:
            x = t / glide_seconds
            freq = f_start + (f_end - f_start) * (3 * x * x - 2 * x * x * x)
        else:
            freq = f_end
        phase += TAU * freq / RATE
        level = (0.5 - 0.5 * math.cos(math.pi * min(t / attack, 1.0))) * math.exp(-t / release_tau)
        value = math.sin(phase) + 0.18 * math.sin(2 * phase)
        out.append(level * (math.tanh(drive * value) / math.tanh(drive) if drive != 1.0 else value))
    return faded_end(out)


def soft_square(freq, seconds, attack=0.003, release=0.01):
    """Odd harmonics up to 5 kHz: the plain beep of an old computer, without the aliasing of a true square. It
    dies away within the beep, else a run of full-level squares would sound far louder than the struck cues."""
    count = frames(seconds)
    harmonics = [k for k in range(1, 40, 2) if k * freq < 5000]
    out = []
    for n in range(count):
        t = n / RATE
        value = sum(math.sin(TAU * freq * k * t) / k for k in harmonics)
        level = min(1.0, t / attack, (seconds - t) / release) * math.exp(-t / (0.35 * seconds))
        out.append(max(level, 0.0) * value)
    return out


class Biquad:
    """RBJ band-pass (constant peak gain), for shaping noise into claps and clicks."""

    def __init__(self, centre, q):
        w = TAU * centre / RATE
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        self.b = (alpha / a0, 0.0, -alpha / a0)
        self.a = (-2 * math.cos(w) / a0, (1 - alpha) / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filtered_noise(seconds, centre, q, envelope, seed):
    rng = random.Random(seed)
    band = Biquad(centre, q)
    return faded_end([band(rng.uniform(-1.0, 1.0)) * envelope(n / RATE) for n in range(frames(seconds))], 0.004)


def click(seconds, centre, seed, tau=0.0015):
    return filtered_noise(seconds, centre, 1.2, lambda t: math.exp(-t / tau), seed)


def finish(samples, min_seconds=0.06):
    """Pads to the minimum length, fades both ends to zero and sets the peak to -6 dBFS."""
    if len(samples) < frames(min_seconds):
        samples = samples + [0.0] * (frames(min_seconds) - len(samples))
    fade_in = frames(FADE_IN)
    fade_out = frames(FADE_OUT)
    out = list(samples)
    for i in range(fade_in):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_in)
    for i in range(fade_out):
        out[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_out)
    peak = max(abs(v) for v in out)
    return [v * PEAK / peak for v in out]


# --- instruments -----------------------------------------------------------------------------------------


def kalimba(freq, seconds=0.45):
    # A tine: strong fundamental, an inharmonic overtone near 5.9x that dies in a few milliseconds.
    body = decaying_partials(freq, seconds, [(1.0, 1.0, 0.16), (2.0, 0.08, 0.06), (5.93, 0.35, 0.012)])
    return mix_into(body, click(0.01, freq * 6, seed=int(freq)), gain=0.3)


def kalimba_tone(freq, seconds=0.48):
    # Rounder than the kalimba: fewer overtones, a slower decay and a little beating from a detuned twin.
    return decaying_partials(freq, seconds, [(1.0, 1.0, 0.14), (1.004, 0.5, 0.14), (3.0, 0.06, 0.05)], attack=0.004)


def marimba(freq, seconds=0.4):
    # A marimba bar is tuned so its first overtone sits two octaves up (4x), with a faint bar mode near 10x.
    return decaying_partials(freq, seconds, [(1.0, 1.0, 0.11), (3.99, 0.4, 0.03), (9.9, 0.12, 0.008)], attack=0.001)


def tap(freq, seed):
    # A wood block: two quickly damped modes and a band-passed stick noise.
    body = decaying_partials(freq, 0.11, [(1.0, 1.0, 0.022), (2.72, 0.45, 0.009)], attack=0.0008)
    return mix_into(body, click(0.02, freq * 2.2, seed), gain=0.8)


def clap(centre, seed, tail_tau=0.045):
    # Several hands do not land at once: three short bursts, then the room's decay.
    out = []
    for i, offset in enumerate((0.0, 0.009, 0.019)):
        burst = filtered_noise(0.012, centre, 1.4, lambda t: math.exp(-t / 0.0035), seed + i)
        mix_into(out, burst, offset, gain=0.8)
    tail = filtered_noise(0.2, centre * 0.9, 0.9, lambda t: math.exp(-t / tail_tau), seed + 10)
    return mix_into(out, tail, 0.026)


def computer_beeps(notes):
    """(frequency, seconds, gap after) triples played one after another."""
    out = []
    position = 0.0
    for freq, seconds, gap in notes:
        mix_into(out, soft_square(freq, seconds), position)
        position += seconds + gap
    return out


def drum808(f_start, f_end, seconds, amp_tau, seed):
    body = swept_sine(f_start, f_end, 0.028, seconds, amp_tau, drive=1.6)
    return mix_into(body, click(0.01, 3000, seed, tau=0.001), gain=0.25)


def two_notes(instrument, first, second, gap):
    out = instrument(first)
    return mix_into(out, instrument(second), gap)


def gentle(freq, seconds=0.42):
    return glide_tone(freq, freq, 0.001, seconds, attack=0.03, release_tau=0.12)


# --- the sounds ------------------------------------------------------------------------------------------

# Note frequencies (equal temperament, A4 = 440 Hz).
C5, D5, E5, F5, G5, A5, C6, E6, G6 = 523.25, 587.33, 659.26, 698.46, 783.99, 880.0, 1046.5, 1318.51, 1567.98
A4, F4, D4 = 440.0, 349.23, 293.66

# Start cues rise, stop cues fall, cancel cues are lower and more final: within a theme the three are told
# apart by contour as well as by pitch.
THEME_SOUNDS = {
    "tap-hi": lambda: tap(1760.0, seed=11),
    "tap-lo": lambda: tap(1174.7, seed=12),
    "claps-hi": lambda: clap(2200.0, seed=21),
    "claps-lo": lambda: clap(1150.0, seed=31, tail_tau=0.06),
    "computer-1": lambda: computer_beeps([(880.0, 0.05, 0.035), (587.33, 0.07, 0.0)]),
    "computer-2": lambda: computer_beeps([(1174.7, 0.06, 0.0)]),
    "computer-3": lambda: computer_beeps([(987.77, 0.045, 0.03), (783.99, 0.045, 0.03), (523.25, 0.08, 0.0)]),
    "kalimba-start": lambda: two_notes(kalimba, C6, G6, 0.09),
    "kalimba-stop": lambda: two_notes(kalimba, G6, C6, 0.09),
    "kalimba-cancel": lambda: two_notes(kalimba, E5, C5, 0.11),
    "kalimba-tone-start": lambda: kalimba_tone(A5),
    "kalimba-tone-stop": lambda: kalimba_tone(E5),
    "kalimba-tone-cancel": lambda: two_notes(kalimba_tone, D5, A4, 0.1),
    "marimba-start": lambda: two_notes(marimba, C5, G5, 0.085),
    "marimba-stop": lambda: two_notes(marimba, G5, C5, 0.085),
    "marimba-cancel": lambda: two_notes(marimba, A4, F4, 0.1),
    "808-attack-start": lambda: drum808(420.0, 196.0, 0.3, 0.08, seed=41),
    "808-attack-stop": lambda: drum808(300.0, 131.0, 0.32, 0.09, seed=42),
    "808-attack-cancel": lambda: drum808(220.0, 87.3, 0.4, 0.12, seed=43),
    "808-tone-start": lambda: glide_tone(196.0, 293.66, 0.12, 0.42, attack=0.004, release_tau=0.16, drive=1.8),
    "808-tone-stop": lambda: glide_tone(293.66, 196.0, 0.12, 0.42, attack=0.004, release_tau=0.16, drive=1.8),
    "808-tone-cancel": lambda: glide_tone(174.61, 110.0, 0.2, 0.5, attack=0.004, release_tau=0.18, drive=2.2),
    "gentle-start": lambda: two_notes(gentle, C5, E5, 0.11),
    "gentle-stop": lambda: two_notes(gentle, E5, C5, 0.11),
    "gentle-cancel": lambda: two_notes(gentle, D5, A4, 0.13),
}

# Our own stand-ins for the desktop sounds that themes name ("Tink", "Pop", ...). Linux desktops have no such
# set under these names, so they are bundled like the theme cues.
SYSTEM_SOUNDS = {
    "Tink": lambda: fm_bell(2637.0, 0.16, ratio=1.41, index=2.2, tau=0.045, index_tau=0.012),
    "Pop": lambda: swept_sine(1150.0, 380.0, 0.012, 0.08, 0.022),
    "Basso": lambda: glide_tone(146.83, 146.83, 0.001, 0.45, attack=0.006, release_tau=0.14, drive=3.0),
    "Morse": lambda: computer_beeps([(1046.5, 0.045, 0.045), (1046.5, 0.045, 0.0)]),
    "Purr": lambda: [
        v * (0.6 + 0.4 * math.sin(TAU * 28.0 * n / RATE))
        for n, v in enumerate(glide_tone(185.0, 175.0, 0.3, 0.4, attack=0.04, release_tau=0.14, drive=1.4))
    ],
    "Ping": lambda: fm_bell(E6, 0.55, ratio=2.76, index=0.9, tau=0.16, index_tau=0.05),
    # A breath across a bottle's mouth: band-passed noise that swells and dies away.
    "Blow": lambda: filtered_noise(
        0.5, 880.0, 3.0, lambda t: (0.5 - 0.5 * math.cos(math.pi * min(t / 0.08, 1.0))) * math.exp(-t / 0.14), seed=51
    ),
    # A cork leaving a bottle: a short rising pop into a hollow, odd-harmonic ring.
    "Bottle": lambda: mix_into(
        decaying_partials(622.25, 0.4, [(1.0, 1.0, 0.09), (3.0, 0.22, 0.03), (5.0, 0.08, 0.012)], attack=0.004),
        swept_sine(420.0, 900.0, 0.01, 0.04, 0.012),
        gain=0.6,
    ),
    # Two low croaks: a buzzy tone pulsing at 32 Hz, the second a little lower.
    "Frog": lambda: mix_into(
        [v * (0.55 + 0.45 * math.sin(TAU * 32.0 * n / RATE)) for n, v in enumerate(soft_square(196.0, 0.16))],
        [v * (0.55 + 0.45 * math.sin(TAU * 32.0 * n / RATE)) for n, v in enumerate(soft_square(174.61, 0.18))],
        0.19,
    ),
    # A plucked, slightly overdriven bass note with a bend up.
    "Funk": lambda: mix_into(
        glide_tone(98.0, 110.0, 0.05, 0.42, attack=0.003, release_tau=0.12, drive=2.6),
        click(0.01, 1800.0, seed=53, tau=0.001),
        gain=0.3,
    ),
    # A struck wine glass: a high, pure bell with a long, clear ring.
    "Glass": lambda: fm_bell(G6, 0.6, ratio=3.01, index=0.7, tau=0.2, index_tau=0.03),
    # A short fanfare: three bright notes climbing a major chord, the last held.
    "Hero": lambda: mix_into(
        mix_into(kalimba_tone(C5, 0.2), kalimba_tone(E5, 0.2), 0.08),
        kalimba_tone(G5, 0.4),
        0.16,
    ),
    # Two quick mallet notes, a fourth apart, falling.
    "Sosumi": lambda: two_notes(marimba, A5, E5, 0.07),
    # A sonar ping: a pure tone with a slow wobble and a long tail.
    "Submarine": lambda: [
        v * (0.85 + 0.15 * math.sin(TAU * 6.0 * n / RATE))
        for n, v in enumerate(decaying_partials(1108.73, 0.6, [(1.0, 1.0, 0.2), (2.0, 0.05, 0.05)], attack=0.01))
    ],
}


def write_wav(path, samples):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm)


def main():
    default_out = Path(__file__).resolve().parents[2] / "resources" / "sounds"
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, default=default_out, help="folder to write (default: %(default)s)")
    args = parser.parse_args()

    (args.out / "system").mkdir(parents=True, exist_ok=True)
    total = 0
    for folder, recipes in ((args.out, THEME_SOUNDS), (args.out / "system", SYSTEM_SOUNDS)):
        for name, recipe in recipes.items():
            samples = finish(recipe())
            path = folder / f"{name}.wav"
            write_wav(path, samples)
            size = path.stat().st_size
            total += size
            print(f"{path.relative_to(args.out)}: {len(samples) / RATE * 1000:.0f} ms, {size} bytes")
    print(f"{len(THEME_SOUNDS) + len(SYSTEM_SOUNDS)} files, {total} bytes")


if __name__ == "__main__":
    main()
