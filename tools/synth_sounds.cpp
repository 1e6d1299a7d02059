// synth_sounds OUTDIR: synthesises the game's sound effects, ambience and music into small mono
// 16-bit WAV files. Everything comes from oscillators, filtered noise and envelopes with fixed
// seeds, so a run always writes the same files.
//
// Loops are built on a circular timeline: anything that runs past the end (a note's release, an
// echo, a filter's memory) wraps round to the start, so the loop point is seamless.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace {

constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double nyquistGuard = 0.45 * sampleRate; // harmonics above this are dropped

// SplitMix64: tiny, and unlike the standard distributions it gives the same numbers everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return unit() * 2.0 - 1.0; }
    double range(double low, double high) { return low + (high - low) * unit(); }
    int below(int count) { return static_cast<int>(next() % static_cast<uint64_t>(count)); }

private:
    uint64_t state_;
};

// A mono signal being built. A looping one wraps writes and filters round its end.
class Sound {
public:
    Sound(double seconds, bool looping)
        : data_(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0), looping_(looping) {}

    long size() const { return static_cast<long>(data_.size()); }
    bool looping() const { return looping_; }
    double seconds() const { return static_cast<double>(data_.size()) / sampleRate; }

    void add(long index, double value) {
        if (looping_) {
            index %= size();
            if (index < 0) index += size();
        } else if (index < 0 || index >= size()) {
            return;
        }
        data_[static_cast<size_t>(index)] += value;
    }
    double& operator[](long index) { return data_[static_cast<size_t>(index)]; }
    double operator[](long index) const { return data_[static_cast<size_t>(index)]; }
    double at(long index) const {
        if (!looping_) return index >= 0 && index < size() ? data_[static_cast<size_t>(index)] : 0.0;
        index %= size();
        return data_[static_cast<size_t>(index < 0 ? index + size() : index)];
    }

    void mix(const Sound& other, double gain) {
        for (long i = 0; i < std::min(size(), other.size()); ++i) data_[static_cast<size_t>(i)] += gain * other[i];
    }

    // Runs a stateful per-sample process over the signal. On a loop it runs a lap first to
    // settle the state, so the end flows into the start as if the loop had always been playing.
    void process(const std::function<double(long, double)>& step) {
        if (looping_)
            for (long i = 0; i < size(); ++i) step(i, data_[static_cast<size_t>(i)]);
        for (long i = 0; i < size(); ++i) data_[static_cast<size_t>(i)] = step(i, data_[static_cast<size_t>(i)]);
    }

    double peak() const {
        double highest = 0;
        for (double v : data_) highest = std::max(highest, std::abs(v));
        return highest;
    }

    engine::PcmClip toClip(double peakLevel) const {
        engine::PcmClip clip;
        clip.sampleRate = sampleRate;
        clip.channels = 1;
        const double loudest = peak();
        const double gain = loudest > 0 ? peakLevel / loudest : 0.0;
        clip.samples.reserve(data_.size());
        for (double v : data_) {
            const double scaled = std::clamp(v * gain * 32767.0, -32767.0, 32767.0);
            clip.samples.push_back(static_cast<int16_t>(std::lround(scaled)));
        }
        return clip;
    }

private:
    std::vector<double> data_;
    bool looping_;
};

long toSamples(double seconds) { return std::lround(seconds * sampleRate); }
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Topology-preserving state-variable filter: cutoff may change every sample without clicks.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out step(double input, double cutoffHz, double q) {
        const double g = std::tan(pi * std::clamp(cutoffHz, 10.0, 0.49 * sampleRate) / sampleRate);
        const double k = 1.0 / q;
        const double high = (input - (k + g) * s1_ - s2_) / (1.0 + k * g + g * g);
        const double band = g * high + s1_;
        s1_ = g * high + band;
        const double low = g * band + s2_;
        s2_ = g * band + low;
        return {low, band, high};
    }

private:
    double s1_ = 0, s2_ = 0;
};

void lowpass(Sound& sound, double cutoffHz, double q = 0.707) {
    Svf filter;
    sound.process([&](long, double x) { return filter.step(x, cutoffHz, q).low; });
}
void highpass(Sound& sound, double cutoffHz, double q = 0.707) {
    Svf filter;
    sound.process([&](long, double x) { return filter.step(x, cutoffHz, q).high; });
}
void bandpass(Sound& sound, double centreHz, double q) {
    Svf filter;
    sound.process([&](long, double x) { return filter.step(x, centreHz, q).band; });
}

void addWhiteNoise(Sound& sound, Random& random, double level) {
    for (long i = 0; i < sound.size(); ++i) sound[i] += level * random.bipolar();
}

// Feedback echo; on a loop the repeats wrap round, so a few passes settle the circular recursion.
void echo(Sound& sound, double delaySeconds, double feedback, double wet) {
    const long delay = toSamples(delaySeconds);
    const Sound dry = sound;
    Sound echoes = sound;
    const int passes = sound.looping() ? 6 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (long i = 0; i < sound.size(); ++i) echoes[i] = dry[i] + feedback * echoes.at(i - delay);
    for (long i = 0; i < sound.size(); ++i) sound[i] = dry[i] + wet * (echoes[i] - dry[i]);
}

void softClip(Sound& sound, double drive) {
    for (long i = 0; i < sound.size(); ++i) sound[i] = std::tanh(drive * sound[i]) / std::tanh(drive);
}

// ----- Tonal instruments -------------------------------------------------------------------

struct Instrument {
    std::vector<double> harmonics; // amplitude of partial k+1
    double attack = 0.01;
    double decay = 0.2;   // time constant of the fall from peak to sustain
    double sustain = 0.7; // level held while the note is down
    double release = 0.15;
    double vibratoCents = 0;
    double vibratoHz = 5.5;
    double detuneCents = 0; // a second oscillator this far sharp thickens the tone
};

std::vector<double> sawHarmonics(int count, double extraRolloff = 0) {
    std::vector<double> amps;
    for (int k = 1; k <= count; ++k) amps.push_back(1.0 / k * std::exp(-extraRolloff * (k - 1)));
    return amps;
}
std::vector<double> squareHarmonics(int count, double extraRolloff = 0) {
    std::vector<double> amps;
    for (int k = 1; k <= count; ++k) amps.push_back(k % 2 ? 1.0 / k * std::exp(-extraRolloff * (k - 1)) : 0.0);
    return amps;
}
std::vector<double> triangleHarmonics(int count) {
    std::vector<double> amps;
    for (int k = 1; k <= count; ++k) amps.push_back(k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (k * k) : 0.0);
    return amps;
}

double envelope(const Instrument& instrument, double t, double hold) {
    auto heldLevel = [&](double time) {
        if (time < instrument.attack) return time / instrument.attack;
        return instrument.sustain + (1.0 - instrument.sustain) * std::exp(-(time - instrument.attack) / instrument.decay);
    };
    if (t < hold) return heldLevel(t);
    const double u = (t - hold) / instrument.release;
    if (u >= 1.0) return 0.0;
    return heldLevel(hold) * (1.0 - u) * (1.0 - u);
}

// Sum of harmonics by the sine recurrence sin((k+1)x) = 2cos(x)sin(kx) - sin((k-1)x).
double additive(const std::vector<double>& harmonics, double phase, int usable) {
    const double s1 = std::sin(phase);
    const double twoCos = 2.0 * std::cos(phase);
    double previous = 0, current = s1, sum = 0;
    for (int k = 0; k < usable; ++k) {
        sum += harmonics[static_cast<size_t>(k)] * current;
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

void playNote(Sound& out, const Instrument& instrument, double start, double hold, double midiNote, double amplitude) {
    const double hz = midiToHz(midiNote);
    const int usable = std::min(static_cast<int>(instrument.harmonics.size()), static_cast<int>(nyquistGuard / hz));
    if (usable < 1) return;
    const long first = toSamples(start);
    const long length = toSamples(hold + instrument.release);
    const double detuneRatio = std::pow(2.0, instrument.detuneCents / 1200.0);
    const double voices = instrument.detuneCents != 0 ? 0.6 : 1.0;
    double phase = 0, detunedPhase = 0.7;
    for (long i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Vibrato fades in after the attack, as a player would add it.
        const double vibratoDepth = instrument.vibratoCents * std::min(1.0, t / 0.3);
        const double bend = std::pow(2.0, vibratoDepth * std::sin(twoPi * instrument.vibratoHz * t) / 1200.0);
        phase += twoPi * hz * bend / sampleRate;
        double value = additive(instrument.harmonics, phase, usable);
        if (instrument.detuneCents != 0) {
            detunedPhase += twoPi * hz * bend * detuneRatio / sampleRate;
            value += additive(instrument.harmonics, detunedPhase, usable);
        }
        out.add(first + i, amplitude * voices * envelope(instrument, t, hold) * value);
    }
}

// A struck bell: inharmonic partials, each dying away at its own rate.
void playBell(Sound& out, double start, double midiNote, double amplitude, double decaySeconds) {
    static constexpr double ratios[] = {1.0, 2.0, 2.76, 4.07, 5.43};
    static constexpr double levels[] = {1.0, 0.5, 0.35, 0.18, 0.08};
    const double hz = midiToHz(midiNote);
    const long first = toSamples(start);
    const long length = toSamples(decaySeconds * 5);
    for (size_t p = 0; p < std::size(ratios); ++p) {
        const double partialHz = hz * ratios[p];
        if (partialHz > nyquistGuard) continue;
        const double partialDecay = decaySeconds / (1.0 + p * 0.7);
        for (long i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double attack = std::min(1.0, t / 0.002);
            out.add(first + i, amplitude * levels[p] * attack * std::exp(-t / partialDecay) * std::sin(twoPi * partialHz * t));
        }
    }
}

// ----- Drums -------------------------------------------------------------------------------

void playKick(Sound& out, double start, double amplitude) {
    const long first = toSamples(start);
    double phase = 0;
    for (long i = 0; i < toSamples(0.35); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        phase += twoPi * (48.0 + 110.0 * std::exp(-t / 0.035)) / sampleRate;
        out.add(first + i, amplitude * std::exp(-t / 0.12) * std::sin(phase));
    }
}

void playSnare(Sound& out, Random& random, double start, double amplitude, double length) {
    const long first = toSamples(start);
    Svf filter;
    for (long i = 0; i < toSamples(length * 4); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double noise = filter.step(random.bipolar(), 3200.0, 0.8).band;
        const double tone = std::sin(twoPi * 190.0 * t) * std::exp(-t / 0.03);
        out.add(first + i, amplitude * (1.6 * noise * std::exp(-t / length) + 0.5 * tone));
    }
}

void playHat(Sound& out, Random& random, double start, double amplitude) {
    const long first = toSamples(start);
    Svf filter;
    for (long i = 0; i < toSamples(0.08); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        out.add(first + i, amplitude * std::exp(-t / 0.018) * filter.step(random.bipolar(), 7000.0, 0.7).high);
    }
}

// ----- Music -------------------------------------------------------------------------------

// One loop of a tune, described in eighth-note steps. Pattern strings repeat over the loop;
// 'x' starts a note, '-' holds it, '.' is silence. Bass patterns name chord notes instead:
// 'R' root, 'F' fifth, 'O' octave.
struct Tune {
    const char* file;
    double bpm;
    int beatsPerBar;
    int bars;
    int rootMidi;
    bool minor;
    std::vector<int> chords; // scale degree of each bar's chord
    const char* melody;
    const char* bass;
    const char* stabs = ""; // chord stabs
    const char* arpeggio = "";
    const char* kick = "";
    const char* snare = "";
    const char* hat = "";
    Instrument lead;
    Instrument pad;
    double padLevel = 1.0;
    uint64_t seed = 1;
};

class TuneWriter {
public:
    explicit TuneWriter(const Tune& tune)
        : tune_(tune), stepSeconds_(30.0 / tune.bpm), stepsPerBar_(tune.beatsPerBar * 2),
          totalSteps_(stepsPerBar_ * tune.bars), random_(tune.seed) {}

    Sound render() {
        const double seconds = totalSteps_ * stepSeconds_;
        Sound lead(seconds, true), pad(seconds, true), bass(seconds, true), drums(seconds, true);
        writeMelody(lead);
        writePad(pad);
        writeBass(bass);
        writeDrums(drums);
        echo(lead, stepSeconds_ * 3, 0.3, 0.35);
        lowpass(pad, 2500);
        Sound mix(seconds, true);
        mix.mix(lead, 1.0);
        mix.mix(pad, tune_.padLevel);
        mix.mix(bass, 0.9);
        mix.mix(drums, 0.8);
        softClip(mix, 1.2);
        return mix;
    }

private:
    int scaleStep(int degree) const {
        static constexpr int major[] = {0, 2, 4, 5, 7, 9, 11};
        static constexpr int minor[] = {0, 2, 3, 5, 7, 8, 10};
        const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        const int index = degree - octave * 7;
        return octave * 12 + (tune_.minor ? minor[index] : major[index]);
    }
    double degreeToMidi(int degree) const { return tune_.rootMidi + scaleStep(degree); }
    int chordAt(int step) const { return tune_.chords[static_cast<size_t>((step / stepsPerBar_) % tune_.bars)]; }
    bool isChordTone(int degree, int chordRoot) const {
        const int relative = ((degree - chordRoot) % 7 + 7) % 7;
        return relative == 0 || relative == 2 || relative == 4;
    }
    double startOf(int step) const { return step * stepSeconds_; }

    // Length of a note starting at `step`, in steps: the 'x' plus the '-' after it.
    static int heldSteps(const std::string& pattern, int step) {
        const int length = static_cast<int>(pattern.size());
        int held = 1;
        while (held < length && pattern[static_cast<size_t>((step + held) % length)] == '-') ++held;
        return held;
    }

    // Picks melody notes: chord tones on strong beats, mostly stepwise motion between; the
    // second half of the loop repeats the first half's contour over its own chords.
    void writeMelody(Sound& out) {
        static constexpr int moves[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
        const std::string rhythm = tune_.melody;
        const int low = 7, high = 15;
        std::vector<int> contour;
        size_t repeated = 0;
        int degree = 9;
        for (int step = 0; step < totalSteps_; ++step) {
            if (rhythm[static_cast<size_t>(step % rhythm.size())] != 'x') continue;
            const bool secondHalf = step >= totalSteps_ / 2;
            const int move = secondHalf && repeated < contour.size()
                                 ? contour[repeated++]
                                 : moves[random_.below(static_cast<int>(std::size(moves)))];
            const int barStep = step % stepsPerBar_;
            const bool strong = barStep == 0 || (tune_.beatsPerBar == 4 && barStep == 4);
            int next = std::clamp(degree + move, low, high);
            if (strong) next = nearestChordTone(next, chordAt(step), move >= 0 ? 1 : -1);
            if (!secondHalf) contour.push_back(next - degree);
            degree = next;
            const double hold = heldSteps(rhythm, step) * stepSeconds_ * 0.9;
            playNote(out, tune_.lead, startOf(step), hold, degreeToMidi(degree), strong ? 0.32 : 0.26);
        }
    }

    // The chord tone closest to `degree`, ties going the way the melody is moving.
    int nearestChordTone(int degree, int chordRoot, int direction) const {
        for (int offset = 0; offset <= 3; ++offset) {
            if (isChordTone(degree + direction * offset, chordRoot)) return degree + direction * offset;
            if (isChordTone(degree - direction * offset, chordRoot)) return degree - direction * offset;
        }
        return degree;
    }

    // Chord tones voiced close together in the middle register.
    std::vector<double> chordVoicing(int chordRoot) const {
        std::vector<double> notes;
        for (int tone : {0, 2, 4}) {
            int degree = chordRoot + tone;
            while (degree >= 6) degree -= 7;
            while (degree < -1) degree += 7;
            notes.push_back(degreeToMidi(degree));
        }
        return notes;
    }

    void writePad(Sound& out) {
        for (int bar = 0; bar < tune_.bars; ++bar) {
            const int step = bar * stepsPerBar_;
            for (double note : chordVoicing(chordAt(step)))
                playNote(out, tune_.pad, startOf(step), stepsPerBar_ * stepSeconds_ * 0.95, note, 0.2);
        }
        if (!*tune_.stabs) return;
        const std::string stabs = tune_.stabs;
        const Instrument pluck{.harmonics = sawHarmonics(10, 0.25), .attack = 0.004, .decay = 0.09, .sustain = 0.0, .release = 0.08};
        for (int step = 0; step < totalSteps_; ++step)
            if (stabs[static_cast<size_t>(step % stabs.size())] == 'x')
                for (double note : chordVoicing(chordAt(step)))
                    playNote(out, pluck, startOf(step), stepSeconds_ * 0.8, note + 12, 0.28);
    }

    void writeBass(Sound& out) {
        const std::string pattern = tune_.bass;
        const Instrument bass{.harmonics = sawHarmonics(14, 0.22), .attack = 0.005, .decay = 0.18, .sustain = 0.45, .release = 0.06};
        for (int step = 0; step < totalSteps_; ++step) {
            const char symbol = pattern[static_cast<size_t>(step % pattern.size())];
            if (symbol != 'R' && symbol != 'F' && symbol != 'O') continue;
            double note = degreeToMidi(chordAt(step)) - 24;
            while (note < tune_.rootMidi - 26) note += 12;
            while (note >= tune_.rootMidi - 14) note -= 12;
            if (symbol == 'F') note += 7;
            if (symbol == 'O') note += 12;
            const double hold = heldSteps(pattern, step) * stepSeconds_ * 0.85;
            playNote(out, bass, startOf(step), hold, note, 0.5);
        }
        if (!*tune_.arpeggio) return;
        const std::string arpeggio = tune_.arpeggio;
        const Instrument pluck{.harmonics = triangleHarmonics(9), .attack = 0.003, .decay = 0.25, .sustain = 0.0, .release = 0.2};
        int index = 0;
        for (int step = 0; step < totalSteps_; ++step) {
            if (arpeggio[static_cast<size_t>(step % arpeggio.size())] != 'x') continue;
            const std::vector<double> notes = chordVoicing(chordAt(step));
            playNote(out, pluck, startOf(step), stepSeconds_ * 1.5, notes[static_cast<size_t>(index++ % 3)] + 12, 0.3);
        }
    }

    void writeDrums(Sound& out) {
        auto hits = [&](const char* pattern, auto play) {
            const std::string text = pattern;
            if (text.empty()) return;
            for (int step = 0; step < totalSteps_; ++step)
                if (text[static_cast<size_t>(step % text.size())] == 'x') play(startOf(step));
        };
        hits(tune_.kick, [&](double t) { playKick(out, t, 0.8); });
        hits(tune_.snare, [&](double t) { playSnare(out, random_, t, 0.3, 0.07); });
        hits(tune_.hat, [&](double t) { playHat(out, random_, t, 0.25); });
    }

    const Tune& tune_;
    double stepSeconds_;
    int stepsPerBar_;
    int totalSteps_;
    Random random_;
};

std::vector<Tune> tunes() {
    const Instrument softSquare{.harmonics = squareHarmonics(11, 0.12), .attack = 0.015, .decay = 0.25,
                                .sustain = 0.6, .release = 0.12, .vibratoCents = 12, .vibratoHz = 5.2};
    const Instrument brightPluck{.harmonics = sawHarmonics(16, 0.08), .attack = 0.004, .decay = 0.16,
                                 .sustain = 0.35, .release = 0.1, .detuneCents = 6};
    const Instrument flute{.harmonics = {1.0, 0.35, 0.12, 0.05, 0.02}, .attack = 0.05, .decay = 0.3,
                           .sustain = 0.75, .release = 0.25, .vibratoCents = 18, .vibratoHz = 4.8};
    const Instrument triangleLead{.harmonics = triangleHarmonics(11), .attack = 0.006, .decay = 0.3,
                                  .sustain = 0.4, .release = 0.2, .vibratoCents = 8};
    const Instrument warmPad{.harmonics = sawHarmonics(8, 0.3), .attack = 0.12, .decay = 0.6, .sustain = 0.8,
                             .release = 0.35, .detuneCents = 7};
    const Instrument slowPad{.harmonics = sawHarmonics(6, 0.4), .attack = 0.35, .decay = 0.8, .sustain = 0.85,
                             .release = 0.6, .detuneCents = 9};
    const Instrument thinPad{.harmonics = squareHarmonics(7, 0.3), .attack = 0.03, .decay = 0.3, .sustain = 0.5,
                             .release = 0.2, .detuneCents = 5};
    return {
        // Menu: relaxed, C major, 112 bpm.
        {.file = "music1.wav", .bpm = 112, .beatsPerBar = 4, .bars = 4, .rootMidi = 60, .minor = false,
         .chords = {0, 4, 5, 3}, .melody = "x-x-x-xxx---x.x-", .bass = "R---F---", .hat = ".x.x.x.x",
         .lead = softSquare, .pad = warmPad, .padLevel = 1.0, .seed = 11},
        // Driving: G major, 120 bpm, with a beat.
        {.file = "music2.wav", .bpm = 120, .beatsPerBar = 4, .bars = 4, .rootMidi = 55, .minor = false,
         .chords = {0, 3, 5, 4}, .melody = "x.xxx.x.x.xx-.x.", .bass = "RRORRFOR", .kick = "x...x...",
         .snare = "..x...x.", .hat = "xxxxxxxx", .lead = brightPluck, .pad = thinPad, .padLevel = 0.8, .seed = 23},
        // Night route: A minor, 96 bpm, arpeggios under a breathy lead.
        {.file = "music3.wav", .bpm = 96, .beatsPerBar = 4, .bars = 4, .rootMidi = 57, .minor = true,
         .chords = {0, 5, 2, 6}, .melody = "x---x-x-x-----x-", .bass = "R---R-F-", .arpeggio = "xxxxxxxx",
         .kick = "x.......", .snare = "....x...", .lead = flute, .pad = slowPad, .padLevel = 0.9, .seed = 37},
        // Country waltz: F major, 3/4 at 160 bpm.
        {.file = "music4.wav", .bpm = 160, .beatsPerBar = 3, .bars = 8, .rootMidi = 53, .minor = false,
         .chords = {0, 0, 3, 3, 4, 4, 0, 4}, .melody = "x-x-x-x---x-", .bass = "R.....F.....", .stabs = "..x.x.",
         .lead = triangleLead, .pad = warmPad, .padLevel = 0.35, .seed = 41},
    };
}

// ----- Vehicle and world sounds ------------------------------------------------------------

// Diesel idle: a 36 Hz firing rate with strong low harmonics, a knock per firing and a little
// rattle. Every partial fits a whole number of cycles into the one-second loop; the game
// raises pitch with engine speed.
Sound engineLoop() {
    Sound sound(1.0, true);
    Random random(101);
    const double firing = 36.0;
    double harmonicLevels[24];
    double harmonicPhases[24];
    for (int k = 0; k < 24; ++k) {
        harmonicLevels[k] = 1.0 / (1.0 + std::pow((k + 1 - 3.0) / 3.5, 2.0)) * (k % 2 ? 0.8 : 1.0);
        harmonicPhases[k] = random.unit() * twoPi;
    }
    // Each firing a little stronger or weaker than the last, the same on every lap.
    const int firings = static_cast<int>(firing);
    std::vector<double> strength(static_cast<size_t>(firings));
    for (double& s : strength) s = 1.0 + 0.18 * random.bipolar();
    Random noiseSource(102);
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double tone = 0;
        for (int k = 0; k < 24; ++k) tone += harmonicLevels[k] * std::sin(twoPi * firing * (k + 1) * t + harmonicPhases[k]);
        const double cycle = firing * t;
        const int index = static_cast<int>(cycle) % firings;
        const double within = cycle - std::floor(cycle);
        const double s0 = strength[static_cast<size_t>(index)];
        const double s1 = strength[static_cast<size_t>((index + 1) % firings)];
        const double blend = 0.5 - 0.5 * std::cos(pi * within);
        const double knock = std::pow(0.5 + 0.5 * std::cos(twoPi * within), 6.0);
        const double unevenness = s0 + (s1 - s0) * blend;
        const double rumble = 0.15 * std::sin(twoPi * firing * 0.5 * t);
        sound[i] = unevenness * (tone * (0.75 + 0.25 * knock) + rumble) +
                   noiseSource.bipolar() * (0.25 + 1.4 * knock) * unevenness;
    }
    lowpass(sound, 1400, 0.8);
    highpass(sound, 28);
    return sound;
}

void addClick(Sound& sound, Random& random, double start, double centreHz, double decay, double amplitude) {
    Svf filter;
    const long first = toSamples(start);
    for (long i = 0; i < toSamples(decay * 6); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        sound.add(first + i, amplitude * std::exp(-t / decay) * filter.step(random.bipolar(), centreHz, 3.0).band);
    }
}

// Gearbox clunk: the lever's click, a low knock as the gear engages and a smaller click.
Sound gearShift() {
    Sound sound(0.4, false);
    Random random(201);
    addClick(sound, random, 0.0, 2600, 0.006, 1.0);
    double phase = 0;
    for (long i = 0; i < toSamples(0.25); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        phase += twoPi * (75.0 + 60.0 * std::exp(-t / 0.02)) / sampleRate;
        sound.add(toSamples(0.09) + i, 1.2 * std::exp(-t / 0.045) * std::sin(phase));
    }
    addClick(sound, random, 0.09, 900, 0.012, 1.4);
    addClick(sound, random, 0.16, 3400, 0.004, 0.6);
    return sound;
}

// Two horn trumpets sounding together a minor third apart, slightly overdriven.
Sound horn() {
    Sound sound(0.95, false);
    const Instrument trumpet{.harmonics = sawHarmonics(30, 0.03), .attack = 0.025, .decay = 0.2, .sustain = 0.9, .release = 0.08, .vibratoCents = 6, .vibratoHz = 7.0};
    playNote(sound, trumpet, 0.0, 0.85, 65.0, 0.5);  // F4
    playNote(sound, trumpet, 0.0, 0.85, 68.05, 0.45); // a shade sharp of A-flat, as real pairs are
    bandpass(sound, 1500, 0.6);
    softClip(sound, 2.5);
    return sound;
}

// Air brake: a sharp release then a hiss that fades.
Sound airBrake() {
    Sound sound(1.0, false);
    Random random(301);
    addWhiteNoise(sound, random, 1.0);
    Svf filter;
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double attack = std::min(1.0, t / 0.008);
        const double burst = 1.0 + 1.5 * std::exp(-t / 0.05);
        const double level = attack * burst * std::exp(-t / 0.28) * std::min(1.0, (1.0 - t) / 0.05);
        // The hiss's pitch sinks as the pressure drops.
        sound[i] = level * filter.step(sound[i], 5200.0 - 2000.0 * t, 1.2).band;
    }
    highpass(sound, 1500);
    return sound;
}

// Crash: a heavy thump, a burst of broken noise and a few rattling metal partials.
Sound crash() {
    Sound sound(1.3, false);
    Random random(401);
    double phase = 0;
    for (long i = 0; i < toSamples(0.6); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        phase += twoPi * (40.0 + 90.0 * std::exp(-t / 0.05)) / sampleRate;
        sound.add(i, 1.4 * std::min(1.0, t / 0.002) * std::exp(-t / 0.16) * std::sin(phase));
    }
    Svf noiseFilter;
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double cutoff = 300.0 + 5000.0 * std::exp(-t / 0.08);
        sound[i] += 1.1 * std::exp(-t / 0.22) * noiseFilter.step(random.bipolar(), cutoff, 0.9).low;
    }
    static constexpr double metal[] = {431.0, 689.0, 1107.0, 1650.0, 2380.0};
    for (double hz : metal)
        for (long i = 0; i < sound.size(); ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            sound[i] += 0.12 * std::exp(-t / 0.3) * std::sin(twoPi * hz * t + hz);
        }
    for (int piece = 0; piece < 14; ++piece)
        addClick(sound, random, random.range(0.05, 0.9), random.range(2500, 6500), 0.004, random.range(0.2, 0.6));
    softClip(sound, 1.8);
    return sound;
}

// Reversing beeper: half a second on, half off; loops.
Sound reverseBeep() {
    Sound sound(1.0, true);
    for (long i = 0; i < toSamples(0.5); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double edge = std::min({1.0, t / 0.005, (0.5 - t) / 0.005});
        const double tone = std::sin(twoPi * 1100.0 * t) + 0.3 * std::sin(twoPi * 3300.0 * t);
        sound[i] = edge * tone;
    }
    return sound;
}

// Warning alarm: two tones alternating every quarter second; loops.
Sound alarm() {
    Sound sound(1.0, true);
    const Instrument buzzer{.harmonics = squareHarmonics(9, 0.1), .attack = 0.004, .decay = 1.0, .sustain = 1.0, .release = 0.004};
    for (int beat = 0; beat < 4; ++beat)
        playNote(sound, buzzer, beat * 0.25, 0.24, beat % 2 ? 76.0 : 81.0, 0.5);
    return sound;
}

// Award chime: a rising bell arpeggio.
Sound award() {
    Sound sound(1.4, false);
    static constexpr double notes[] = {72.0, 76.0, 79.0, 84.0, 88.0};
    for (size_t n = 0; n < std::size(notes); ++n) playBell(sound, 0.08 * n, notes[n], n + 1 == std::size(notes) ? 0.6 : 0.4, 0.25);
    echo(sound, 0.11, 0.3, 0.3);
    return sound;
}

// Cargo drop: a crate landing on the truck bed, a low wooden thud and a short rattle.
Sound cargoDrop() {
    Sound sound(0.6, false);
    Random random(701);
    double phase = 0;
    for (long i = 0; i < toSamples(0.3); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        phase += twoPi * (70.0 + 80.0 * std::exp(-t / 0.025)) / sampleRate;
        sound.add(i, 1.3 * std::min(1.0, t / 0.001) * std::exp(-t / 0.07) * std::sin(phase));
    }
    Svf body;
    for (long i = 0; i < toSamples(0.12); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        sound.add(i, 0.9 * std::exp(-t / 0.02) * body.step(random.bipolar(), 420.0, 2.5).band);
    }
    for (int knock = 0; knock < 4; ++knock)
        addClick(sound, random, 0.06 + 0.05 * knock + random.range(0.0, 0.02), random.range(700, 1300), 0.008,
                 0.5 / (1.0 + knock));
    return sound;
}

// Coin: two quick bright bell strikes, the second a fourth higher.
Sound coin() {
    Sound sound(0.7, false);
    playBell(sound, 0.0, 83.0, 0.5, 0.08);  // B5
    playBell(sound, 0.07, 88.0, 0.6, 0.14); // E6
    return sound;
}

// Fuel refill: liquid gurgling into a tank, rising as it fills, ended by the nozzle's click.
Sound fuelRefill() {
    Sound sound(1.3, false);
    Random random(801);
    addWhiteNoise(sound, random, 1.0);
    Svf filter;
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double fill = std::min(1.0, t / 1.1);
        const double gurgle = 0.6 + 0.4 * std::sin(twoPi * 9.0 * t + 3.0 * std::sin(twoPi * 2.3 * t));
        const double level = std::min(1.0, t / 0.04) * std::min(1.0, std::max(0.0, (1.12 - t) / 0.04));
        sound[i] = level * gurgle * filter.step(sound[i], 500.0 + 900.0 * fill + 250.0 * gurgle, 3.0).band;
    }
    addClick(sound, random, 1.14, 2200, 0.006, 1.2);
    addClick(sound, random, 1.17, 1200, 0.01, 0.8);
    return sound;
}

// Finish: a short brass fanfare rising to a held major chord.
Sound finish() {
    Sound sound(2.0, false);
    const Instrument brass{.harmonics = sawHarmonics(24, 0.06), .attack = 0.02, .decay = 0.25, .sustain = 0.8,
                           .release = 0.2, .vibratoCents = 10, .vibratoHz = 5.5};
    static constexpr double calls[] = {67.0, 72.0, 76.0}; // G4 C5 E5
    for (size_t n = 0; n < std::size(calls); ++n) playNote(sound, brass, 0.14 * n, 0.11, calls[n], 0.4);
    for (double note : {72.0, 76.0, 79.0, 84.0}) playNote(sound, brass, 0.45, 1.1, note, 0.3); // C major
    lowpass(sound, 4200);
    echo(sound, 0.13, 0.25, 0.25);
    softClip(sound, 1.4);
    return sound;
}

// Rain: a bed of filtered noise with a gentle swell and scattered drops; loops.
Sound rain() {
    Sound sound(2.5, true);
    Random random(501);
    addWhiteNoise(sound, random, 1.0);
    lowpass(sound, 3800, 0.6);
    highpass(sound, 350);
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        sound[i] *= 0.8 + 0.12 * std::sin(twoPi * 0.4 * t) + 0.08 * std::sin(twoPi * 1.2 * t + 1.0);
    }
    for (int drop = 0; drop < 160; ++drop)
        addClick(sound, random, random.range(0.0, sound.seconds()), random.range(1800, 6000), random.range(0.002, 0.006),
                 random.range(0.4, 1.6));
    return sound;
}

// Thunder after a flash: a sharp crack, then a low rumble rolling in a few swells as it dies away.
Sound thunder() {
    Sound sound(4.5, false);
    Random random(777);
    Svf crack, rumble, body;
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double crackLevel = std::min(1.0, t / 0.004) * std::exp(-t / 0.12);
        const double bright = crack.step(random.bipolar(), 2600.0, 0.7).low;
        // Swells at uneven times, as the sound arrives from different parts of the bolt.
        const double swells = 0.55 + 0.45 * std::sin(twoPi * 0.9 * t + 0.6) * std::sin(twoPi * 0.37 * t + 1.9);
        const double rumbleLevel = std::min(1.0, t / 0.25) * std::exp(-t / 1.5) * swells;
        const double low = rumble.step(random.bipolar(), 140.0 + 160.0 * std::exp(-t / 0.6), 1.1).low;
        const double mid = body.step(random.bipolar(), 420.0, 0.8).band;
        sound[i] = 0.9 * crackLevel * bright + 2.6 * rumbleLevel * low + 0.35 * rumbleLevel * mid;
    }
    softClip(sound, 1.4);
    return sound;
}

// A bird's call: a few quick chirps sweeping down.
void addBirdCall(Sound& sound, Random& random, double start) {
    const int chirps = 2 + random.below(4);
    const double top = random.range(3200, 5200);
    const double fall = random.range(700, 1800);
    const double chirpLength = random.range(0.05, 0.09);
    const double gap = chirpLength + random.range(0.03, 0.08);
    const double level = random.range(0.12, 0.25);
    for (int c = 0; c < chirps; ++c) {
        double phase = 0;
        const long first = toSamples(start + c * gap);
        for (long i = 0; i < toSamples(chirpLength); ++i) {
            const double u = static_cast<double>(i) / toSamples(chirpLength);
            phase += twoPi * (top - fall * u + 150.0 * std::sin(twoPi * 3.0 * u)) / sampleRate;
            sound.add(first + i, level * std::sin(pi * u) * std::sin(pi * u) * std::sin(phase));
        }
    }
}

// Countryside bed: soft gusting wind with birds now and then; loops.
Sound ambient() {
    Sound sound(4.0, true);
    Random random(601);
    addWhiteNoise(sound, random, 1.0);
    Svf wind;
    const double lap = sound.seconds();
    sound.process([&](long i, double x) {
        const double t = static_cast<double>(i) / sampleRate;
        // Gusts are sums of whole cycles per lap, so the loop has no seam.
        const double gust = 0.6 + 0.25 * std::sin(twoPi * t / lap) + 0.15 * std::sin(twoPi * 3.0 * t / lap + 2.0);
        return gust * wind.step(x, 250.0 + 300.0 * gust, 1.4).low;
    });
    for (double start : {0.3, 1.6, 2.35, 3.4}) addBirdCall(sound, random, start);
    return sound;
}

// Brakes: the squeal of pads on a drum, a few close partials beating, with a little grit.
Sound brakeSqueal() {
    Sound sound(0.9, false);
    Random random(901);
    static constexpr double partials[] = {2350.0, 2372.0, 4710.0};
    for (long i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double level = std::min(1.0, t / 0.05) * std::min(1.0, (0.9 - t) / 0.25);
        const double wobble = 1.0 + 0.004 * std::sin(twoPi * 6.0 * t);
        double tone = 0;
        for (size_t n = 0; n < std::size(partials); ++n) tone += std::sin(twoPi * partials[n] * wobble * t) / (1.0 + n);
        sound[i] = level * (0.6 * tone + 0.15 * random.bipolar());
    }
    highpass(sound, 900);
    return sound;
}

// Delivery: a soft two-note doorbell, high then low, ringing out.
Sound deliveryChime() {
    Sound sound(1.2, false);
    playBell(sound, 0.0, 79.0, 0.55, 0.35);  // G5
    playBell(sound, 0.28, 74.0, 0.55, 0.5);  // D5
    echo(sound, 0.09, 0.25, 0.2);
    return sound;
}

struct Output {
    std::string file;
    Sound sound;
    double peak;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);

    std::vector<Output> outputs;
    outputs.push_back({"engine_loop.wav", engineLoop(), 0.8});
    outputs.push_back({"gear_shift.wav", gearShift(), 0.85});
    outputs.push_back({"horn.wav", horn(), 0.85});
    outputs.push_back({"air_brake.wav", airBrake(), 0.8});
    outputs.push_back({"crash.wav", crash(), 0.9});
    outputs.push_back({"reverse_beep.wav", reverseBeep(), 0.6});
    outputs.push_back({"alarm.wav", alarm(), 0.6});
    outputs.push_back({"award.wav", award(), 0.8});
    outputs.push_back({"cargo_drop.wav", cargoDrop(), 0.85});
    outputs.push_back({"coin.wav", coin(), 0.75});
    outputs.push_back({"fuel_refill.wav", fuelRefill(), 0.7});
    outputs.push_back({"finish.wav", finish(), 0.8});
    outputs.push_back({"rain.wav", rain(), 0.7});
    outputs.push_back({"thunder.wav", thunder(), 0.85});
    outputs.push_back({"ambient.wav", ambient(), 0.7});
    outputs.push_back({"brake.wav", brakeSqueal(), 0.6});
    outputs.push_back({"delivery.wav", deliveryChime(), 0.8});
    for (const Tune& tune : tunes()) outputs.push_back({tune.file, TuneWriter(tune).render(), 0.8});

    size_t totalBytes = 0;
    for (const Output& output : outputs) {
        const std::string path = (directory / output.file).string();
        std::string error;
        // Clipping stages leave a little offset; a gentle high-pass takes it out.
        Sound finished = output.sound;
        highpass(finished, 15);
        const engine::PcmClip clip = finished.toClip(output.peak);
        if (!engine::writeWav(path, clip, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        totalBytes += 44 + clip.samples.size() * 2;
        std::printf("%-18s %6.2f s%s\n", output.file.c_str(), clip.lengthSeconds(), output.sound.looping() ? "  loop" : "");
    }
    std::printf("%zu files, %.2f MB\n", outputs.size(), totalBytes / 1048576.0);
    return 0;
}
