// Synthesises the game's sound clips as 16-bit mono WAV files. Every clip is made from fixed
// parameters and a fixed-seed noise source, so each build writes the same bytes.
//
//   paperstitch_synth <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;
constexpr double kPi = 3.14159265358979323846;

// Small deterministic noise source (xorshift32).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// One-pole low-pass filter.
struct LowPass {
    double y = 0.0;
    double a;
    explicit LowPass(double cutoffHz) : a(1.0 - std::exp(-kTau * cutoffHz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

double Envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

using Samples = std::vector<double>;

Samples Make(double seconds, const std::function<double(double, int)>& fn) {
    Samples s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = fn(static_cast<double>(i) / kRate, static_cast<int>(i));
    return s;
}

// Makes a loop seamless: the last `fade` seconds cross-fade into the start.
void LoopSeam(Samples& s, double fade) {
    size_t n = static_cast<size_t>(fade * kRate);
    if (n * 2 > s.size()) return;
    size_t len = s.size() - n;
    for (size_t i = 0; i < n; ++i) {
        double k = static_cast<double>(i) / static_cast<double>(n);
        s[i] = s[i] * k + s[len + i] * (1.0 - k);
    }
    s.resize(len);
}

// Halves the sample rate: each pair of samples becomes its mean (a gentle low-pass first), for
// long clips whose content lies well below a quarter of the rate.
Samples HalfRate(const Samples& s) {
    Samples out(s.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5 * (s[2 * i] + s[2 * i + 1]);
    return out;
}

bool WriteWav(const std::string& path, const Samples& s, double gain, int rate = kRate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double v : s) {
        double c = std::tanh(v * gain);  // soft clip
        auto q = static_cast<int16_t>(std::lround(c * 32000.0));
        std::fwrite(&q, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// A soft paper footstep: a short burst of filtered noise with a low thump.
double Step(double t, Noise& n, LowPass& lp) {
    double body = lp(n.Next()) * Envelope(t, 0.004, 0.035);
    double thump = std::sin(kTau * 90 * t) * Envelope(t, 0.002, 0.03) * 0.6;
    return body * 1.4 + thump;
}

Samples Footsteps() {
    // Two steps per 0.6 s loop, the second slightly brighter.
    Noise n(7);
    LowPass lpA(1800), lpB(2600);
    return Make(0.6, [&](double t, int) {
        double a = Step(t, n, lpA);
        double b = Step(t - 0.3, n, lpB) * 0.85;
        return a + b;
    });
}

Samples Click() {
    return Make(0.08, [](double t, int) {
        return (std::sin(kTau * 1800 * t) * 0.6 + std::sin(kTau * 2700 * t) * 0.3) * Envelope(t, 0.001, 0.012);
    });
}

Samples Throw() {
    // A whoosh: noise through a sweeping low-pass, rising then falling.
    Noise n(11);
    double y = 0;
    return Make(0.45, [&](double t, int) {
        double cutoff = 400 + 3000 * std::sin(kPi * t / 0.45);
        double a = 1.0 - std::exp(-kTau * cutoff / kRate);
        y += a * (n.Next() - y);
        double env = std::sin(kPi * std::fmin(t / 0.45, 1.0));
        return y * env * 1.6;
    });
}

Samples Bounce() {
    // A springy boing: a pitch that wobbles down.
    double phase = 0;
    return Make(0.5, [&](double t, int) {
        double f = 220 + 180 * std::exp(-t * 6) * (1 + 0.3 * std::sin(kTau * 18 * t));
        phase += kTau * f / kRate;
        return (std::sin(phase) + 0.3 * std::sin(2 * phase)) * Envelope(t, 0.003, 0.16);
    });
}

Samples StateSwitch() {
    // Two quick rising blips.
    return Make(0.18, [](double t, int) {
        double a = std::sin(kTau * 660 * t) * Envelope(t, 0.002, 0.03);
        double b = std::sin(kTau * 990 * (t - 0.07)) * Envelope(t - 0.07, 0.002, 0.04);
        return (a + b) * 0.7;
    });
}

Samples Wind() {
    // Slowly breathing band of noise; 4 s loop.
    Noise n(23);
    LowPass lp1(700), lp2(180);
    Samples s = Make(4.5, [&](double t, int) {
        double x = n.Next();
        double band = lp1(x) - lp2(x);
        double breath = 0.6 + 0.4 * std::sin(kTau * t / 2.25);
        return band * breath * 2.2;
    });
    LoopSeam(s, 0.5);
    return s;
}

Samples Cut() {
    Noise n(31);
    LowPass lp(5000);
    return Make(0.16, [&](double t, int) {
        double snip = lp(n.Next()) * Envelope(t, 0.001, 0.02);
        double ring = std::sin(kTau * 3200 * t) * Envelope(t, 0.001, 0.05) * 0.3;
        return snip + ring;
    });
}

Samples LevelMusic() {
    // Levels: a gentle 8-bar loop in C major at 96 bpm: plucked melody, soft pad and bass.
    const double beat = 60.0 / 96.0;
    const int melody[] = {0, 4, 7, 4, 9, 7, 4, 2, 0, 4, 7, 9, 7, 4, 2, 4,
                          5, 9, 12, 9, 7, 4, 2, -1, 0, 4, 7, 4, 2, 4, 0, -1};
    const int bass[] = {0, 0, 5, 7, 0, 0, 5, 7};
    const double bars = 8, length = bars * 4 * beat;
    auto note = [](int semis) { return 261.6256 * std::pow(2.0, semis / 12.0); };
    Samples s = Make(length, [&](double t, int) {
        double out = 0;
        int step = static_cast<int>(t / (beat / 2));  // eighth notes
        double tn = t - step * (beat / 2);
        int m = melody[step % 32];
        if (m >= 0) {
            double f = note(m);
            out += (std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2 * f * t)) * Envelope(tn, 0.005, 0.22) * 0.35;
        }
        int bar = static_cast<int>(t / (4 * beat));
        double fb = note(bass[bar % 8] - 24);
        double tb = t - bar * 4 * beat;
        // Bass and pad start each bar afresh, faded in and out over 10 ms so that neither the bar
        // changes nor the loop's end click.
        double edge = std::fmin(1.0, std::fmin(tb, 4 * beat - tb) / 0.01);
        out += std::sin(kTau * fb * tb) * (0.25 + 0.1 * Envelope(tb, 0.01, 0.6)) * edge;
        double fp = note(bass[bar % 8] - 12);
        out += (std::sin(kTau * fp * tb) + std::sin(kTau * fp * 1.5 * tb)) * 0.05 * edge;
        return out;
    });
    return s;
}


// ---- the other music tracks: chords over eight bars, rendered with their tails wrapped round
// to the start so that the loop has no seam ----

// C4 and the semitones above it.
double Pitch(double semis) { return 261.6256 * std::pow(2.0, semis / 12.0); }

// Renders `length` seconds plus `tail` seconds and adds the tail into the start: notes that ring
// past the loop's end are heard over its beginning, as they would be when the loop repeats.
Samples MakeLoop(double length, double tail, const std::function<double(double)>& fn) {
    Samples s = Make(length + tail, [&](double t, int) { return fn(t); });
    size_t len = static_cast<size_t>(length * kRate);
    for (size_t i = len; i < s.size(); ++i) s[i - len] += s[i];
    s.resize(len);
    return s;
}

// A soft bell: a sine with a quieter, slightly inharmonic overtone, struck and dying away.
double Bell(double f, double t, double decay) {
    if (t < 0) return 0;
    return (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * f * 2.76 * t) * std::exp(-t * 3.0)) *
           Envelope(t, 0.004, decay);
}

// A pad voice: two slightly detuned sines that swell in and out over `hold` seconds.
double Pad(double f, double t, double hold) {
    if (t < 0 || t > hold + 1.5) return 0;
    double swell = t < 0.6 ? t / 0.6 : (t < hold ? 1.0 : std::exp(-(t - hold) * 3.0));
    return (std::sin(kTau * f * t) + std::sin(kTau * f * 1.003 * t)) * 0.5 * swell;
}

struct Chord {
    int root;        // semitones from C4
    int third, fifth;  // above the root
};

Samples MenuMusic() {
    // The start menu: calm, 76 bpm in F major, I-vi-IV-V twice; a pad under a music-box
    // arpeggio that climbs through each chord.
    const double beat = 60.0 / 76.0, bar = 4 * beat, length = 8 * bar;
    const Chord chords[] = {{5, 4, 7}, {2, 3, 7}, {-2, 4, 7}, {0, 4, 7}};
    const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 3};  // chord tone per eighth note (3: root an octave up)
    return MakeLoop(length, 2.0, [&](double t) {
        double out = 0;
        for (int k = 0; k < 2; ++k) {  // this bar's notes, and the previous bar's still ringing
            int b = static_cast<int>(t / bar) - k;
            if (b < 0 || b >= 8) continue;  // no new bar after the end: its tail wraps round
            const Chord& c = chords[b % 4];
            double tb = t - b * bar;
            const int tones[] = {c.root, c.root + c.third, c.root + c.fifth, c.root + 12};
            for (int v = 0; v < 3; ++v) out += Pad(Pitch(tones[v] - 12), tb, bar - 0.2) * 0.09;
            out += std::sin(kTau * Pitch(c.root - 24) * tb) * Envelope(tb, 0.05, 1.6) * 0.22;
            for (int e = 0; e < 8; ++e) {
                double te = tb - e * (beat / 2);
                out += Bell(Pitch(tones[pattern[e]] + 12), te, 0.5) * 0.16;
            }
        }
        return out;
    });
}

Samples StoryMusic() {
    // Story scenes: slow, 60 bpm in A minor, i-VI-III-VII twice; long pad chords and a few
    // unhurried melody notes over them.
    const double beat = 1.0, bar = 4 * beat, length = 8 * bar;
    const Chord chords[] = {{-3, 3, 7}, {-7, 4, 7}, {0, 4, 7}, {-5, 4, 7}};
    const struct {
        double at;   // beat within the eight bars
        int semis;
        double hold;
    } melody[] = {{0, 9, 1.8}, {2, 12, 1.8}, {4, 9, 1.0}, {5, 7, 2.8}, {8, 4, 1.8}, {10, 7, 1.8},
                  {12, 11, 1.0}, {13, 7, 2.8}, {16, 9, 1.8}, {18, 16, 1.8}, {20, 12, 1.0}, {21, 9, 2.8},
                  {24, 7, 1.8}, {26, 11, 1.0}, {27, 14, 1.8}, {29, 9, 2.8}};
    return MakeLoop(length, 3.0, [&](double t) {
        double out = 0;
        for (int k = 0; k < 2; ++k) {
            int b = static_cast<int>(t / bar) - k;
            if (b < 0 || b >= 8) continue;  // no new bar after the end: its tail wraps round
            const Chord& c = chords[b % 4];
            double tb = t - b * bar;
            out += Pad(Pitch(c.root - 12), tb, bar - 0.3) * 0.1;
            out += Pad(Pitch(c.root - 12 + c.third), tb, bar - 0.3) * 0.08;
            out += Pad(Pitch(c.root - 12 + c.fifth), tb, bar - 0.3) * 0.08;
            out += Pad(Pitch(c.root - 24), tb, bar - 0.3) * 0.12;
        }
        for (const auto& m : melody) {
            double tm = t - m.at * beat;
            if (tm < 0 || tm > m.hold + 2.0) continue;
            double f = Pitch(m.semis);
            double vib = 1.0 + 0.004 * std::sin(kTau * 5.0 * tm);
            double env = tm < 0.15 ? tm / 0.15 : (tm < m.hold ? 1.0 : std::exp(-(tm - m.hold) * 2.5));
            out += (std::sin(kTau * f * vib * tm) + 0.2 * std::sin(kTau * 2 * f * tm)) * env * 0.2;
        }
        return out;
    });
}

// ---- the second act's tracks: one arranger, four tunes ----

// A plucked string: a bright attack that mellows as it dies away.
double Pluck(double f, double t, double decay) {
    if (t < 0) return 0;
    double bright = std::exp(-t * 9.0);
    return (std::sin(kTau * f * t) + (0.45 * bright) * std::sin(kTau * 2 * f * t) +
            (0.2 * bright) * std::sin(kTau * 3 * f * t)) *
           Envelope(t, 0.003, decay);
}

// Eight bars over a chord cycle: a pad and a bass under an arpeggio that walks the chord's tones
// by `pattern` (one entry per step: 0 root, 1 third, 2 fifth, 3 root an octave up, -1 rest),
// with an optional soft shaker of noise on the off-steps.
struct Tune {
    double bpm;
    int beatsPerBar;
    int stepsPerBeat;
    std::vector<Chord> chords;  // one per bar, repeated
    std::vector<int> pattern;   // beatsPerBar * stepsPerBeat entries
    bool bells;                 // bells for the arpeggio, else plucked strings
    int octave;                 // of the arpeggio, from C4
    double noteDecay;
    double shaker;              // loudness of the off-step shaker (0: none)
    bool bassOnEveryBeat;       // a walking bass instead of one long note a bar
};

Samples Arrange(const Tune& tune) {
    const double beat = 60.0 / tune.bpm, bar = tune.beatsPerBar * beat, step = beat / tune.stepsPerBeat;
    const int bars = 8, steps = tune.beatsPerBar * tune.stepsPerBeat;
    Noise n(57);
    LowPass hiss(6000), body(1500);
    return MakeLoop(bars * bar, 2.5, [&](double t) {
        double out = 0;
        for (int k = 0; k < 2; ++k) {  // this bar, and the previous one still ringing
            int b = static_cast<int>(t / bar) - k;
            if (b < 0 || b >= bars) continue;  // nothing new after the end: its tail wraps round
            const Chord& c = tune.chords[static_cast<size_t>(b) % tune.chords.size()];
            const double tb = t - b * bar;
            const int tones[] = {c.root, c.root + c.third, c.root + c.fifth, c.root + 12};
            for (int v = 0; v < 3; ++v) out += Pad(Pitch(tones[v] - 12), tb, bar - 0.2) * 0.07;
            if (tune.bassOnEveryBeat) {
                for (int q = 0; q < tune.beatsPerBar; ++q) {
                    const int walk[] = {0, 2, 3, 2};
                    out += Pluck(Pitch(tones[walk[q % 4]] - 24), tb - q * beat, 0.35) * 0.2;
                }
            } else {
                out += std::sin(kTau * Pitch(c.root - 24) * tb) * Envelope(tb, 0.05, 1.4) * 0.22;
            }
            for (int e = 0; e < steps; ++e) {
                const int tone = tune.pattern[static_cast<size_t>(e)];
                if (tone < 0) continue;
                const double te = tb - e * step;
                const double f = Pitch(tones[tone] + 12 * tune.octave);
                out += (tune.bells ? Bell(f, te, tune.noteDecay) : Pluck(f, te, tune.noteDecay)) * 0.15;
            }
        }
        if (tune.shaker > 0) {  // a brush of noise on every off-step
            const double ts = std::fmod(t, step * 2) - step;
            const double x = hiss(n.Next()) - body(n.Next() * 0.5);
            out += ts >= 0 ? x * Envelope(ts, 0.004, 0.03) * tune.shaker : 0;
        }
        return out;
    });
}

Samples MillMusic() {
    // Breezy, 104 bpm in G major, I-V-vi-IV: plucked strings running up and down each chord.
    return Arrange({104, 4, 2, {{7, 4, 7}, {2, 4, 7}, {4, 3, 7}, {0, 4, 7}},
                    {0, 1, 2, 3, 2, 1, 2, 1}, false, 0, 0.28, 0.5, false});
}

Samples LoomMusic() {
    // Thoughtful, 84 bpm in D dorian, i-IV-i-VII: bells over a walking bass.
    return Arrange({84, 4, 2, {{2, 3, 7}, {7, 4, 7}, {2, 3, 7}, {0, 4, 7}},
                    {0, -1, 2, 1, 3, -1, 2, 1}, true, 1, 0.45, 0.0, true});
}

Samples AtticMusic() {
    // Hushed, 70 bpm in E minor, i-VI-iv-V: a high music box under the eaves.
    return Arrange({70, 4, 2, {{4, 3, 7}, {0, 4, 7}, {-3, 3, 7}, {-1, 4, 7}},
                    {3, 2, 1, 2, 0, 2, 1, -1}, true, 1, 0.6, 0.0, false});
}

Samples HarbourMusic() {
    // A lilting waltz, 90 bpm in A major, I-IV-I-V: plucked chords that rock like a boat.
    return Arrange({90, 3, 2, {{-3, 4, 7}, {2, 4, 7}, {-3, 4, 7}, {4, 4, 7}},
                    {0, -1, 1, 2, 1, 2}, false, 1, 0.4, 0.35, false});
}

Samples ButtonPress() {
    // A paper button pushed home: a soft low thunk with a short papery tick on top.
    Noise n(41);
    LowPass lp(1200);
    return Make(0.16, [&](double t, int) {
        double thunk = std::sin(kTau * (140 - 60 * t / 0.16) * t) * Envelope(t, 0.002, 0.04);
        double tick = lp(n.Next()) * Envelope(t, 0.0005, 0.01);
        return thunk * 0.9 + tick * 1.2;
    });
}

Samples MechLoop() {
    // A cardboard ratchet: clacks twelve times a second over a low creaking rumble; 1.5 s loop.
    Noise n(53);
    LowPass clackTone(2200), rumbleTone(160);
    Samples s = Make(1.75, [&](double t, int) {
        double x = n.Next();
        double tc = std::fmod(t, 1.0 / 12.0);
        double clack = clackTone(x) * Envelope(tc, 0.001, 0.008) * 1.6;
        double creak = std::sin(kTau * 95 * t + 2.0 * std::sin(kTau * 3 * t)) * 0.18;
        double rumble = rumbleTone(x) * 1.4;
        return clack + creak + rumble;
    });
    LoopSeam(s, 0.25);
    return s;
}

Samples CarLoop() {
    // A wind-up toy motor: a buzzing hum with a slow wobble and a little grit; 1 s loop.
    Noise n(67);
    LowPass grit(900);
    double phase = 0;
    Samples s = Make(1.2, [&](double t, int) {
        double f = 72 + 4 * std::sin(kTau * 5 * t);
        phase += kTau * f / kRate;
        double buzz = 0;
        for (int h = 1; h <= 6; ++h) buzz += std::sin(h * phase) / h;
        return buzz * 0.35 + grit(n.Next()) * 0.5;
    });
    LoopSeam(s, 0.2);
    return s;
}

Samples BirdFlap() {
    // A bird taking off: a run of wing beats, quick at first, then slowing, with a chirp.
    Noise n(79);
    LowPass lp(1500);
    const double beats[] = {0.0, 0.07, 0.14, 0.22, 0.31, 0.41, 0.52};
    return Make(0.7, [&](double t, int) {
        double x = lp(n.Next());
        double out = 0;
        for (double b : beats) out += x * Envelope(t - b, 0.004, 0.03) * 1.5;
        double chirp = std::sin(kTau * (2400 + 1600 * t) * t) * Envelope(t - 0.02, 0.005, 0.05) * 0.25;
        return out + chirp;
    });
}

Samples PlatformLoop() {
    // A paper platform gliding on its track: a soft papery hiss that breathes with the slide,
    // over a faint low hum; 2 s loop.
    Noise n(89);
    LowPass hiss1(2600), hiss2(500), hum(120);
    Samples s = Make(2.3, [&](double t, int) {
        double x = n.Next();
        double band = hiss1(x) - hiss2(x);
        double breath = 0.7 + 0.3 * std::sin(kTau * t / 1.0);
        double low = std::sin(kTau * 58 * t) * 0.12 + hum(x) * 0.8;
        return band * breath * 1.3 + low;
    });
    LoopSeam(s, 0.3);
    return s;
}

Samples WaterLoop() {
    // Water lapping in a paper pool: soft low swells of noise and a few small bubbles; 4 s loop.
    Noise n(97);
    LowPass lap(420), hiss(1500);
    const double bubbles[] = {0.35, 1.1, 1.55, 2.4, 3.05, 3.7};
    Samples s = Make(4.5, [&](double t, int) {
        double x = n.Next();
        double swell = 0.55 + 0.45 * std::sin(kTau * t / 2.25) * std::sin(kTau * t / 1.5 + 0.7);
        double body = lap(x) * 2.2 * swell + (hiss(x) - lap(x)) * 0.25 * swell;
        double pop = 0;
        for (double b : bubbles) {
            double tb = t - b;
            if (tb < 0 || tb > 0.08) continue;
            pop += std::sin(kTau * (500 + 2600 * tb) * tb) * Envelope(tb, 0.002, 0.02) * 0.35;
        }
        return body + pop;
    });
    LoopSeam(s, 0.5);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: paperstitch_synth <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Clip {
        const char* name;
        Samples (*make)();
        double gain;
        bool halfRate = false;
    } clips[] = {
        {"footsteps_loop", Footsteps, 0.9}, {"click", Click, 0.8},         {"throw", Throw, 0.8},
        {"spring_bounce", Bounce, 0.8},     {"state_switch", StateSwitch, 0.7}, {"wind_loop", Wind, 0.7},
        {"scissor_cut", Cut, 0.8},          {"music_level", LevelMusic, 0.8},
        {"music_menu", MenuMusic, 0.9},    {"music_story", StoryMusic, 0.9},
        {"button_press", ButtonPress, 0.8}, {"mech_loop", MechLoop, 0.6},     {"car_loop", CarLoop, 0.6},
        {"bird_flap", BirdFlap, 0.7},       {"platform_loop", PlatformLoop, 0.6},
        {"water_loop", WaterLoop, 0.7},
        // The second act's tracks are written at half the rate: soft tones well below 5 kHz, and
        // half the bytes to load (the browser build carries every clip).
        {"music_mill", MillMusic, 0.9, true},   {"music_loom", LoomMusic, 0.9, true},
        {"music_attic", AtticMusic, 0.9, true}, {"music_harbour", HarbourMusic, 0.9, true},
    };
    for (const Clip& c : clips) {
        std::string path = dir + "/" + c.name + ".wav";
        const bool written = c.halfRate ? WriteWav(path, HalfRate(c.make()), c.gain, kRate / 2)
                                        : WriteWav(path, c.make(), c.gain);
        if (!written) {
            std::fprintf(stderr, "[Synth] Could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
