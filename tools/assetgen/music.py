"""The game's music: one track for the map and one for each chapter.

Every track is made to loop. It is rendered into a ring: a note that rings on
past the end of the last bar, an echo, a cymbal's tail, all go on at the
start of the first bar, so the end runs on into the beginning and the mixer
can go round sample for sample with no fade at the seam.

The instruments are small synths (additive tones, a plucked string after
Karplus and Strong, drums from a sine sweep and filtered noise), rendered once
per note and pitch and reused. 22.05 kHz mono: the tones have little above
8 kHz, and a phone has to download them.

Standard library only, repeatable byte for byte.
"""
import math
import os
import struct
import wave

RATE = 22050


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


class Noise:
    """A linear congruential generator: the same hiss every run."""
    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


# ----------------------------------------------------------------------------
# Instruments: each answers the samples of one note, from its attack to the
# end of its tail. Each is a pure function of its arguments, so notes are cached.

_cache = {}


def cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]
    wrapper.__name__ = fn.__name__
    return wrapper


def additive(f0, seconds, partials, attack, release, hold=None, vibrato=0.0, vibrato_delay=0.15):
    """partials: (ratio, weight, decay per second). The note sounds for
    `hold` seconds (all of it when None), then releases."""
    count = int((seconds if hold is None else hold + release) * RATE)
    hold_end = count if hold is None else int(hold * RATE)
    out = [0.0] * count
    two_pi = 2 * math.pi
    for ratio, weight, decay in partials:
        f = f0 * ratio
        if f >= RATE / 2:
            continue
        phase = 0.0
        step = two_pi * f / RATE
        k = math.exp(-decay / RATE)
        env = weight
        for i in range(count):
            t = i / RATE
            if vibrato and t > vibrato_delay:
                depth = vibrato * min(1.0, (t - vibrato_delay) / 0.3)
                phase += step * (1 + depth * math.sin(two_pi * 5.2 * t))
            else:
                phase += step
            out[i] += env * math.sin(phase)
            env *= k
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    for i in range(count):
        g = min(1.0, i / a)
        if hold is None:
            g *= min(1.0, (count - i) / r)
        elif i >= hold_end:
            g *= max(0.0, 1.0 - (i - hold_end) / r)
        out[i] *= g
    return out


@cached
def marimba(midi, amp):
    return [amp * v for v in additive(hz(midi), 0.9, ((1, 1.0, 7.0), (3.93, 0.22, 30.0), (9.2, 0.05, 60.0)),
                                      0.0015, 0.05)]


@cached
def music_box(midi, amp):
    return [amp * v for v in additive(hz(midi), 1.6, ((1, 1.0, 2.6), (2.0, 0.30, 5.0), (3.01, 0.12, 8.0),
                                                      (5.4, 0.06, 14.0)), 0.001, 0.08)]


@cached
def bell(midi, amp):
    return [amp * v for v in additive(hz(midi), 2.2, ((1, 1.0, 1.8), (2.76, 0.28, 4.0), (5.40, 0.10, 9.0),
                                                      (8.93, 0.04, 15.0)), 0.002, 0.1)]


@cached
def flute(midi, beats_seconds, amp):
    return [amp * v for v in additive(hz(midi), 0, ((1, 1.0, 0.4), (2, 0.18, 0.6), (3, 0.06, 0.8)),
                                      0.035, 0.12, hold=beats_seconds, vibrato=0.004)]


@cached
def lead(midi, beats_seconds, amp):
    # Brighter than the flute, for the fast chapter: more upper partials, less vibrato.
    return [amp * v for v in additive(hz(midi), 0, ((1, 1.0, 1.2), (2, 0.35, 2.0), (3, 0.18, 3.0), (4, 0.08, 4.0)),
                                      0.012, 0.08, hold=beats_seconds, vibrato=0.0025)]


@cached
def pad(chord, seconds, amp):
    """A soft chord, three slightly detuned voices a note, slow to swell."""
    count = int((seconds + 0.8) * RATE)
    out = [0.0] * count
    for midi in chord:
        for cents in (-6, 0, 6):
            f = hz(midi) * 2 ** (cents / 1200.0)
            for ratio, weight in ((1, 1.0), (2, 0.12)):
                step = 2 * math.pi * f * ratio / RATE
                for i in range(count):
                    out[i] += weight * math.sin(step * i)
    attack = 0.45 * RATE
    hold_end = seconds * RATE
    release = 0.8 * RATE
    scale = amp / (3 * len(chord))
    for i in range(count):
        g = min(1.0, i / attack)
        if i > hold_end:
            g *= max(0.0, 1.0 - (i - hold_end) / release)
        out[i] *= g * scale
    return out


@cached
def bass(midi, beats_seconds, amp):
    return [amp * v for v in additive(hz(midi), 0, ((1, 1.0, 2.0), (2, 0.35, 4.0), (3, 0.10, 6.0)),
                                      0.006, 0.06, hold=beats_seconds)]


@cached
def plucked(midi, amp, seed):
    """A plucked string: a burst of noise in a delay line that averages
    itself, losing its highs a little on each round."""
    period = RATE / hz(midi)
    n = int(period)
    frac = period - n
    noise = Noise(seed)
    line = [noise.next() for _ in range(n + 2)]
    # A softer pick: the burst itself low-passed; and no offset, which
    # the averaging would keep for the whole note.
    for _ in range(3):
        line = [(line[i] + line[i - 1]) * 0.5 for i in range(len(line))]
    mean = sum(line) / len(line)
    line = [v - mean for v in line]
    count = int(1.2 * RATE)
    out = [0.0] * count
    pos = 0
    size = len(line)
    for i in range(count):
        a = line[pos % size]
        b = line[(pos + 1) % size]
        v = a * (1 - frac) + b * frac
        out[i] = v
        line[pos % size] = 0.996 * 0.5 * (a + b)
        pos += 1
    fade = int(0.05 * RATE)
    for i in range(fade):
        out[count - 1 - i] *= i / fade
    attack = int(0.002 * RATE)
    for i in range(attack):
        out[i] *= i / attack
    return [amp * v for v in out]


@cached
def kick(amp):
    count = int(0.32 * RATE)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = 48 + 110 * math.exp(-t / 0.035)
        phase += 2 * math.pi * f / RATE
        out.append(amp * math.sin(phase) * math.exp(-t / 0.09) * min(1.0, i / 20))
    return out


def _noise_burst(seconds, decay, seed, highpass, lowpass):
    noise = Noise(seed)
    count = int(seconds * RATE)
    out = []
    hp_prev_in = hp_prev_out = lp = 0.0
    # One-pole filters: a high-pass to thin the hiss, a low-pass to soften it.
    a_hp = 1.0 / (1.0 + 2 * math.pi * highpass / RATE)
    a_lp = 1.0 - math.exp(-2 * math.pi * lowpass / RATE)
    for i in range(count):
        x = noise.next()
        hp = a_hp * (hp_prev_out + x - hp_prev_in)
        hp_prev_in, hp_prev_out = x, hp
        lp += a_lp * (hp - lp)
        t = i / RATE
        out.append(lp * math.exp(-t / decay) * min(1.0, i / 15))
    return out


@cached
def hat(amp, seed):
    return [amp * v for v in _noise_burst(0.09, 0.022, seed, 6000, 10000)]


@cached
def shaker(amp, seed):
    burst = _noise_burst(0.11, 0.035, seed, 4000, 8000)
    # Shaken, not struck: a short swell before the fall.
    swell = int(0.012 * RATE)
    return [amp * v * min(1.0, i / swell) for i, v in enumerate(burst)]


@cached
def clap(amp, seed):
    burst = _noise_burst(0.22, 0.05, seed, 900, 5000)
    tone = additive(190, 0.12, ((1, 1.0, 25.0),), 0.001, 0.02)
    return [amp * (v + 0.4 * (tone[i] if i < len(tone) else 0.0)) for i, v in enumerate(burst)]


@cached
def woodblock(midi, amp):
    return [amp * v for v in additive(hz(midi), 0.12, ((1, 1.0, 40.0), (2.9, 0.3, 70.0)), 0.0005, 0.01)]


# ----------------------------------------------------------------------------
# A track: bars of four beats in a ring of samples.


class Track:
    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.bars = bars
        self.count = int(round(bars * 4 * self.beat * RATE))
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = [0.0] * self.count
        return self.buses[name]

    def add(self, bus, at_beats, samples):
        """Adds a note at a beat, wrapping its tail round to the start."""
        buf = self.bus(bus)
        start = int(round(at_beats * self.beat * RATE)) % self.count
        n = len(samples)
        offset = 0
        while offset < n:
            pos = (start + offset) % self.count
            take = min(n - offset, self.count - pos)
            seg = samples[offset:offset + take]
            buf[pos:pos + take] = [a + b for a, b in zip(buf[pos:pos + take], seg)]
            offset += take

    def seconds(self, beats):
        return beats * self.beat

    def echo(self, bus, beats, feedback, taps=4):
        """Repeats of a bus, each `beats` later and `feedback` softer, round the ring."""
        buf = self.bus(bus)
        delay = int(round(beats * self.beat * RATE)) % self.count
        result = list(buf)
        gain = 1.0
        for k in range(1, taps + 1):
            gain *= feedback
            d = (delay * k) % self.count
            shifted = buf[-d:] + buf[:-d] if d else buf
            result = [r + gain * s for r, s in zip(result, shifted)]
        self.buses[bus] = result

    def mix(self, levels):
        out = [0.0] * self.count
        for name, level in levels.items():
            if name in self.buses:
                out = [o + level * v for o, v in zip(out, self.buses[name])]
        return out


def write_wav(path, buf, loudness_db):
    """At the given loudness (RMS, dB below full scale), unless that would
    put a peak above 0.89: then that much quieter."""
    peak = max(1e-9, max(abs(v) for v in buf))
    rms = max(1e-9, math.sqrt(sum(v * v for v in buf) / len(buf)))
    write_pcm(path, buf, min(0.89 / peak, 10 ** (loudness_db / 20) / rms), RATE)


def write_pcm(path, buf, gain, rate):
    """16-bit mono PCM, each sample times `gain`."""
    data = bytearray()
    for v in buf:
        data += struct.pack("<h", max(-32767, min(32767, int(round(v * gain * 32767)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))


# ----------------------------------------------------------------------------
# Helpers for writing parts: a melody is (beats, midi or None for a rest).


def play_melody(track, bus, start_beat, notes, voice):
    t = start_beat
    for beats, midi in notes:
        if midi is not None:
            track.add(bus, t, voice(midi, beats))
        t += beats
    return t


def arpeggio(track, bus, chords, pattern, step_beats, voice):
    """One chord a bar; `pattern` picks chord tones (indices, may pass the
    top: then an octave up) every `step_beats`."""
    for bar, chord in enumerate(chords):
        steps = int(round(4 / step_beats))
        for k in range(steps):
            index = pattern[k % len(pattern)]
            midi = chord[index % len(chord)] + 12 * (index // len(chord))
            track.add(bus, bar * 4 + k * step_beats, voice(midi))


def drums(track, bars, kicks, claps, hats, hat_amp=0.14, kick_amp=0.9, clap_amp=0.35, fills=()):
    """Beat positions within a bar; `fills` are (bar, extra kick beats)."""
    seed = 100
    for bar in range(bars):
        for b in kicks:
            track.add("drums", bar * 4 + b, kick(kick_amp))
        for b in claps:
            track.add("drums", bar * 4 + b, clap(clap_amp, 3))
        for i, b in enumerate(hats):
            seed += 1
            accent = 1.0 if i % 2 == 0 else 0.7
            track.add("drums", bar * 4 + b, hat(hat_amp * accent, seed % 8))
    for bar, extra in fills:
        for b in extra:
            track.add("drums", bar * 4 + b, kick(kick_amp * 0.8))


# Chords as MIDI notes around middle C.
C, Am, F, G = (60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)
Em, D, B7 = (52, 55, 59), (50, 54, 57), (47, 51, 54, 57)
Dm7, Bbmaj7, Gm7, A7 = (50, 53, 57, 60), (46, 50, 53, 57), (43, 46, 50, 53), (45, 49, 52, 55)
Bb, Fa, Gm, Eb = (58, 62, 65), (57, 60, 65), (55, 58, 62), (51, 55, 58)


def chapter1():
    """The meadow: C major at 112, a marimba rolling under a whistled tune."""
    t = Track(112, 8)
    chords = [C, Am, F, G, C, Am, F, G]
    arpeggio(t, "marimba", chords, [0, 1, 2, 3, 2, 1, 2, 1], 0.5, lambda m: marimba(m, 0.5))
    roots = [36, 33, 29, 31, 36, 33, 29, 31]
    for bar, r in enumerate(roots):
        b = bar * 4
        t.add("bass", b, bass(r, t.seconds(1.4), 0.9))
        t.add("bass", b + 1.5, bass(r + 12, t.seconds(0.4), 0.5))
        t.add("bass", b + 2, bass(r + 7, t.seconds(0.9), 0.8))
        t.add("bass", b + 3, bass(r, t.seconds(0.9), 0.8))
    melody = [
        (1, 76), (1, 79), (0.5, 81), (0.5, 79), (1, 76),
        (1.5, 72), (0.5, 74), (1, 76), (1, None),
        (1, 77), (1, 81), (0.5, 79), (0.5, 77), (1, 76),
        (2, 74), (0.5, None), (0.5, 71), (1, 74),
        (1, 76), (1, 79), (1, 84), (0.5, 83), (0.5, 81),
        (1.5, 81), (0.5, 79), (2, 76),
        (0.5, 77), (0.5, 76), (0.5, 77), (0.5, 81), (1, 79), (1, 77),
        (1, 74), (0.5, 76), (0.5, 74), (1, 71), (1, 67),
    ]
    play_melody(t, "melody", 0, melody, lambda m, b: flute(m, t.seconds(b) * 0.92, 0.55))
    t.echo("melody", 0.75, 0.28, taps=3)
    drums(t, 8, kicks=(0, 2), claps=(1, 3), hats=(0.5, 1.5, 2.5, 3.5), fills=((3, (3.5,)), (7, (2.5, 3.5))))
    return t.mix({"marimba": 0.55, "bass": 0.55, "melody": 0.7, "drums": 0.5})


def chapter2():
    """The lake: D minor at 100, bells with their echo over a slow pad."""
    t = Track(100, 8)
    chords = [Dm7, Bbmaj7, F, C, Dm7, Bbmaj7, Gm7, A7]
    for bar, chord in enumerate(chords):
        t.add("pad", bar * 4, pad(chord, t.seconds(4), 0.5))
    arpeggio(t, "box", chords, [4, 6, 5, 7, 4, 6, 5, 6], 0.5, lambda m: music_box(m, 0.22))
    roots = [38, 34, 41, 36, 38, 34, 31, 33]
    for bar, r in enumerate(roots):
        t.add("bass", bar * 4, bass(r, t.seconds(1.8), 0.8))
        t.add("bass", bar * 4 + 2, bass(r + 7, t.seconds(1.4), 0.6))
        t.add("bass", bar * 4 + 3.5, bass(r + 12, t.seconds(0.4), 0.4))
    melody = [
        (1.5, 81), (0.5, 77), (1, 74), (1, 76),
        (1.5, 77), (0.5, 74), (2, 70),
        (1, 72), (1, 77), (1, 81), (1, 84),
        (3, 79), (1, None),
        (1.5, 81), (0.5, 84), (1, 81), (1, 77),
        (1.5, 74), (0.5, 77), (2, 82),
        (1, 81), (1, 79), (1, 77), (1, 74),
        (2, 76), (1, 73), (1, None),
    ]
    play_melody(t, "bells", 0, melody, lambda m, b: bell(m, 0.5))
    t.echo("bells", 0.75, 0.35, taps=4)
    for bar in range(8):
        for k in range(8):
            t.add("drums", bar * 4 + k * 0.5, shaker(0.16 if k % 2 else 0.1, k % 5))
        t.add("drums", bar * 4, kick(0.7))
        t.add("drums", bar * 4 + 2.5, kick(0.45))
        t.add("drums", bar * 4 + 3, woodblock(84, 0.18))
    return t.mix({"pad": 0.6, "box": 0.45, "bass": 0.5, "bells": 0.55, "drums": 0.45})


def chapter3():
    """The forest at dusk: E minor at 92, plucked strings and a low flute."""
    t = Track(92, 8)
    chords = [Em, C, G, D, Em, C, Am, B7]
    roots = [40, 36, 43, 38, 40, 36, 45, 35]
    seed = 11
    for bar, r in enumerate(roots):
        figure = [0, 12, 7, 12, 19, 12, 7, 12]
        if bar == 7:
            figure = [0, 12, 4, 12, 10, 12, 7, 12]  # B7 leans back to E.
        for k, step in enumerate(figure):
            seed += 1
            t.add("strings", bar * 4 + k * 0.5, plucked(r + step, 0.6 if k % 2 == 0 else 0.42, seed % 6))
    for bar, chord in enumerate(chords):
        t.add("pad", bar * 4, pad(tuple(m - 12 for m in chord), t.seconds(4), 0.45))
    melody = [
        (2, 71), (1, 67), (1, 69),
        (1.5, 67), (0.5, 64), (2, 64),
        (1, 67), (1, 71), (1, 74), (1, 72),
        (3, 69), (1, None),
        (2, 71), (1, 74), (1, 76),
        (1.5, 74), (0.5, 72), (2, 67),
        (1, 69), (1, 72), (1, 71), (1, 69),
        (3, 66), (1, None),
    ]
    play_melody(t, "flute", 0, melody, lambda m, b: flute(m, t.seconds(b) * 0.95, 0.55))
    t.echo("flute", 1.5, 0.3, taps=3)
    for bar in range(8):
        t.add("drums", bar * 4, kick(0.75))
        t.add("drums", bar * 4 + 1.5, kick(0.4))
        t.add("drums", bar * 4 + 2, woodblock(77, 0.22))
        t.add("drums", bar * 4 + 3.5, woodblock(82, 0.14))
        for k in (1, 3):
            t.add("drums", bar * 4 + k, shaker(0.12, bar % 5))
    return t.mix({"strings": 0.55, "pad": 0.5, "flute": 0.65, "drums": 0.5})


def chapter4():
    """The castle in the sky: B flat major at 126, bright and driving."""
    t = Track(126, 8)
    chords = [Bb, Fa, Gm, Eb, Bb, Fa, Eb, (53, 57, 60)]
    arpeggio(t, "marimba", chords, [0, 2, 1, 3, 2, 4, 3, 1], 0.5, lambda m: marimba(m, 0.42))
    roots = [34, 33, 31, 39, 34, 33, 39, 41]
    for bar, r in enumerate(roots):
        for k in range(8):
            octave = 12 if k % 2 else 0
            t.add("bass", bar * 4 + k * 0.5, bass(r + octave, t.seconds(0.4), 0.75 if k % 2 == 0 else 0.55))
    melody = [
        (0.5, 74), (0.5, 77), (1, 82), (0.5, 81), (0.5, 79), (1, 77),
        (1.5, 77), (0.5, 76), (1, 72), (1, 77),
        (0.5, 74), (0.5, 77), (1, 79), (0.5, 82), (0.5, 81), (1, 79),
        (2, 75), (1, 79), (1, 82),
        (0.5, 86), (0.5, 84), (1, 82), (0.5, 81), (0.5, 82), (1, 84),
        (1.5, 81), (0.5, 77), (1, 72), (1, 77),
        (1, 79), (0.5, 82), (0.5, 79), (1, 75), (1, 79),
        (2, 77), (1, 72), (1, 74),
    ]
    play_melody(t, "lead", 0, melody, lambda m, b: lead(m, t.seconds(b) * 0.85, 0.5))
    t.echo("lead", 0.75, 0.22, taps=2)
    drums(t, 8, kicks=(0, 1, 2, 3), claps=(1, 3), hats=tuple(k * 0.5 for k in range(8)), hat_amp=0.12,
          kick_amp=0.85, fills=((7, (3.5, 3.75)),))
    return t.mix({"marimba": 0.5, "bass": 0.5, "lead": 0.65, "drums": 0.5})


def map_theme():
    """The map: G major at 96, a music box over a soft pad, no drums."""
    t = Track(96, 8)
    chords = [G, Em, C, D, G, Em, (48, 52, 55, 59), D]
    for bar, chord in enumerate(chords):
        t.add("pad", bar * 4, pad(chord, t.seconds(4), 0.4))
        t.add("bass", bar * 4, bass(chord[0] - 12, t.seconds(3.6), 0.6))
    arpeggio(t, "box", chords, [3, 4, 5, 4], 1, lambda m: music_box(m, 0.25))
    melody = [
        (1, 79), (1, 83), (2, 86),
        (1, 84), (1, 83), (2, 79),
        (1, 76), (1, 79), (1, 84), (1, 83),
        (3, 81), (1, None),
        (1, 79), (1, 83), (1.5, 86), (0.5, 88),
        (1, 86), (1, 83), (2, 79),
        (1, 76), (1, 79), (1, 83), (1, 81),
        (3, 78), (1, None),
    ]
    play_melody(t, "melody", 0, melody, lambda m, b: music_box(m, 0.6))
    t.echo("melody", 1.5, 0.3, taps=3)
    return t.mix({"pad": 0.6, "bass": 0.45, "box": 0.5, "melody": 0.6})


# Name, composer, loudness: the chapters alike, the map a little calmer.
TRACKS = (
    ("music_map", map_theme, -17.0),
    ("music_chapter1", chapter1, -15.5),
    ("music_chapter2", chapter2, -15.5),
    ("music_chapter3", chapter3, -15.5),
    ("music_chapter4", chapter4, -15.5),
)


def write_tracks(out):
    for name, make, loudness in TRACKS:
        write_wav(os.path.join(out, name + ".wav"), make(), loudness)
