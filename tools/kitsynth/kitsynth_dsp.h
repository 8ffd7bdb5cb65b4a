// Building blocks of the drum synthesizer: a seeded noise source, filters, oscillators and a
// small stereo room. Everything works in double precision at one fixed rate and is fully
// deterministic, so the kit comes out the same on every build.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kitsynth {

inline constexpr double SAMPLE_RATE = 48000.0;
inline constexpr double PI = std::numbers::pi;

// splitmix64: small, fast and the same everywhere (the standard distributions are not).
class Rng {
  public:
    explicit Rng(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }                          // [-1, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t state_;
};

// Topology-preserving state-variable filter: stays stable while its cutoff moves, which the
// cymbal wash needs; gives low, band and high pass outputs of one 12 dB/octave section.
class Svf {
  public:
    struct Out {
        double low, band, high;
    };
    Svf() = default;
    Svf(double cutoff_hz, double q) { tune(cutoff_hz, q); }
    void tune(double cutoff_hz, double q) {
        const double g = std::tan(PI * std::min(cutoff_hz, 0.45 * SAMPLE_RATE) / SAMPLE_RATE);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    Out run(double x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }
    double low(double x) { return run(x).low; }
    double band(double x) { return k_ * run(x).band; }  // unity gain at the centre
    double high(double x) { return run(x).high; }

  private:
    double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// Band-limited square wave (polyBLEP corrections at both edges): the raw material of the
// metallic hi-hat tone, without the harsh aliasing of a naive square.
class Square {
  public:
    Square(double freq_hz, double phase) : phase_(phase), inc_(freq_hz / SAMPLE_RATE) {}
    void set_freq(double freq_hz) { inc_ = freq_hz / SAMPLE_RATE; }
    double next() {
        double v = phase_ < 0.5 ? 1.0 : -1.0;
        v += blep(phase_);
        v -= blep(std::fmod(phase_ + 0.5, 1.0));
        phase_ += inc_;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    double blep(double t) const {
        if (t < inc_) {
            t /= inc_;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - inc_) {
            t = (t - 1.0) / inc_;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double phase_, inc_;
};

// One exponentially decaying sine partial, advanced by complex rotation (no sin per sample):
// the cymbals sum a few hundred of them. `retune` changes the frequency without a jump in
// phase or level, for partials that drift.
class Partial {
  public:
    Partial(double freq_hz, double amplitude, double tau_seconds, double phase)
        : re_(amplitude * std::cos(phase)),
          im_(amplitude * std::sin(phase)),
          d_(std::exp(-1.0 / (tau_seconds * SAMPLE_RATE))) {
        retune(freq_hz);
    }
    void retune(double freq_hz) {
        const double w = 2.0 * PI * freq_hz / SAMPLE_RATE;
        c_ = d_ * std::cos(w);
        s_ = d_ * std::sin(w);
    }
    double next() {
        const double out = im_;
        const double re = re_ * c_ - im_ * s_;
        im_ = re_ * s_ + im_ * c_;
        re_ = re;
        return out;
    }

  private:
    double re_, im_, d_, c_ = 1.0, s_ = 0.0;
};

// A partial of ringing metal as it really rings: two close modes of the plate that beat
// against each other (a fraction of a hertz to a few hertz apart), and a slow, irregular
// drift of pitch as the plate wobbles. Retuned every DRIFT_BLOCK frames: the drift is far
// slower than that, and it keeps the cost near that of two plain partials.
class RingingPartial {
  public:
    static constexpr std::size_t DRIFT_BLOCK = 32;
    // `beat_hz`: distance of the twin mode; `twin`: its level against the main one;
    // `drift`: depth of the wobble as a fraction of the frequency; `rate_hz`: its speed.
    RingingPartial(double freq_hz, double amplitude, double tau_seconds, double phase,
                   double beat_hz, double twin, double drift, double rate_hz, double drift_phase)
        : main_(freq_hz, amplitude, tau_seconds, phase),
          twin_(freq_hz + beat_hz, amplitude * twin, tau_seconds * 0.85, phase + 1.3),
          f_(freq_hz),
          beat_(beat_hz),
          drift_(drift),
          rate_(rate_hz),
          drift_phase_(drift_phase) {}
    double next() {
        if (count_++ % DRIFT_BLOCK == 0) {
            const double t = static_cast<double>(count_) / SAMPLE_RATE;
            // Two incommensurate slow sines: a wobble that never quite repeats.
            const double w = std::sin(2.0 * PI * rate_ * t + drift_phase_) +
                             0.5 * std::sin(2.0 * PI * 0.37 * rate_ * t + 2.1 * drift_phase_);
            const double f = f_ * (1.0 + drift_ * w + bend_);
            main_.retune(f);
            twin_.retune(f + beat_);
        }
        return main_.next() + twin_.next();
    }
    // A further shift of pitch, as a fraction of the frequency, taken at the next retuning.
    void bend(double fraction) { bend_ = fraction; }

  private:
    Partial main_, twin_;
    double f_, beat_, drift_, rate_, drift_phase_, bend_ = 0.0;
    std::size_t count_ = 0;
};

// A value that wanders irregularly about 0 with a standard deviation of 1: noise through two
// one-pole low-passes, advanced once a block of `block` frames. It moves a partial's pitch
// the way two loose plates that touch and part do, so no steady line is left in its spectrum.
class Wander {
  public:
    Wander(double corner_hz, std::size_t block, std::uint64_t seed) : rng_(seed) {
        const double p = std::exp(-2.0 * PI * corner_hz * static_cast<double>(block) / SAMPLE_RATE);
        a_ = 1.0 - p;
        // The cascade's impulse response is a^2 (n + 1) p^n; uniform noise has a variance of 1/3.
        const double q = p * p;
        gain_ = 1.0 / std::sqrt(a_ * a_ * a_ * a_ * (1.0 + q) /
                                ((1.0 - q) * (1.0 - q) * (1.0 - q)) / 3.0);
    }
    double next() {
        y1_ += a_ * (rng_.bipolar() - y1_);
        y2_ += a_ * (y1_ - y2_);
        return gain_ * y2_;
    }

  private:
    Rng rng_;
    double a_, gain_, y1_ = 0.0, y2_ = 0.0;
};

// A small, fairly dead room: an 8-line feedback delay network with a Hadamard mix and
// damped loops. Left and right read different line combinations, so a mono drum gains a
// natural, decorrelated stereo ambience while its direct sound stays in the centre.
class Room {
  public:
    Room(double rt60_seconds, double damping_hz) {
        static constexpr std::array<std::size_t, LINES> LENGTHS = {631,  797,  953,  1117,
                                                                   1291, 1453, 1619, 1801};
        const double damp = std::exp(-2.0 * PI * damping_hz / SAMPLE_RATE);
        for (std::size_t k = 0; k < LINES; ++k) {
            lines_[k].assign(LENGTHS[k], 0.0);
            gains_[k] = std::pow(
                10.0, -3.0 * static_cast<double>(LENGTHS[k]) / (rt60_seconds * SAMPLE_RATE));
            damp_[k] = damp;
        }
    }
    // One input sample in, one (left, right) pair of reverberation out.
    std::array<double, 2> run(double x) {
        std::array<double, LINES> v{};
        for (std::size_t k = 0; k < LINES; ++k) v[k] = lines_[k][pos_[k]];
        // Two orthogonal sign patterns: the channels share no echo in phase.
        const std::array<double, 2> out = {
            (v[0] - v[1] + v[2] - v[3] + v[4] - v[5] + v[6] - v[7]) * 0.35,
            (v[0] + v[1] - v[2] - v[3] + v[4] + v[5] - v[6] - v[7]) * 0.35};
        hadamard(v);
        for (std::size_t k = 0; k < LINES; ++k) {
            const double sign = (k & 1) ? -1.0 : 1.0;
            double y = v[k] * gains_[k] * 0.35355339059327373 + sign * x;
            state_[k] = y + (state_[k] - y) * damp_[k];
            lines_[k][pos_[k]] = state_[k];
            if (++pos_[k] == lines_[k].size()) pos_[k] = 0;
        }
        return out;
    }

  private:
    static constexpr std::size_t LINES = 8;
    static void hadamard(std::array<double, LINES>& v) {
        for (std::size_t h = 1; h < LINES; h *= 2)
            for (std::size_t i = 0; i < LINES; i += 2 * h)
                for (std::size_t j = i; j < i + h; ++j) {
                    const double a = v[j], b = v[j + h];
                    v[j] = a + b;
                    v[j + h] = a - b;
                }
    }
    std::array<std::vector<double>, LINES> lines_;
    std::array<std::size_t, LINES> pos_{};
    std::array<double, LINES> gains_{}, damp_{}, state_{};
};

// Smooth rise from 0 to 1 over `seconds` (raised cosine), then 1.
inline double attack(double t, double seconds) {
    if (t >= seconds) return 1.0;
    return 0.5 - 0.5 * std::cos(PI * t / seconds);
}

inline double decay(double t, double tau) {
    return std::exp(-t / tau);
}

}  // namespace kitsynth
