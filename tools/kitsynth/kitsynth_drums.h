// The drum models of the synthesizer. Each takes a small record of its sound's parameters
// and renders one dry hit from time 0, in stereo; kitsynth.cpp adds the room, the silence
// before the hit and the final level. The models follow how the real instruments make sound:
// a struck membrane is a dozen inharmonic modes whose pitch falls a little as the tension
// relaxes, set going by a stick or beater whose attack is a short burst of band-limited
// noise; snare wires are noise shaped like real wires that buzzes with the head; hats and
// cymbals are dense metallic partials, each a beating pair that drifts slowly, plus a noisy
// wash that darkens as it dies away; an open hat's partials wander in pitch as its plates
// touch and part, and a crash's energy spreads into a sheen of upper modes.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "kitsynth_dsp.h"

namespace kitsynth {

struct Sound {
    std::vector<double> l, r;
};

inline std::size_t frames(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * SAMPLE_RATE));
}

inline Sound blank(double seconds) {
    return {std::vector<double>(frames(seconds), 0.0), std::vector<double>(frames(seconds), 0.0)};
}

inline double wrap_phase(double ph) {
    return ph >= 2.0 * PI ? ph - 2.0 * PI : ph;
}

// Equal-power pan of a centred sound; -1 is left, +1 right, 0 leaves it untouched.
inline void pan(Sound& s, double position) {
    const double angle = (position + 1.0) * PI / 4.0;
    const double gl = std::cos(angle) * std::sqrt(2.0), gr = std::sin(angle) * std::sqrt(2.0);
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        s.l[i] *= gl;
        s.r[i] *= gr;
    }
}

// A struck membrane's modes as multiples of its fundamental (an ideal circular membrane's
// ratios, which a real, air-loaded head follows roughly).
inline constexpr double MEMBRANE_RATIOS[] = {1.0,  1.59, 2.14, 2.30, 2.65, 2.92,
                                             3.16, 3.50, 3.60, 4.06, 4.15, 4.60};
inline constexpr std::size_t MEMBRANE_MODES = std::size(MEMBRANE_RATIOS);

// A bank of MEMBRANE_MODES sines whose pitch follows a common, falling curve.
class Membrane {
  public:
    // `levels` and `taus` (s) per mode; the modes start in random phase from `rng`.
    Membrane(const double* levels, const double* taus, Rng& rng) {
        for (std::size_t m = 0; m < MEMBRANE_MODES; ++m) {
            level_[m] = levels[m];
            tau_[m] = taus[m];
            ph_[m] = m == 0 ? 0.0 : rng.uniform() * 2.0 * PI;
        }
    }
    // One frame at time t with the fundamental at f Hz.
    double next(double t, double f) {
        double x = 0.0;
        for (std::size_t m = 0; m < MEMBRANE_MODES; ++m) {
            if (level_[m] == 0.0) continue;
            ph_[m] = std::fmod(ph_[m] + 2.0 * PI * MEMBRANE_RATIOS[m] * f / SAMPLE_RATE, 2.0 * PI);
            x += level_[m] * std::sin(ph_[m]) * decay(t, tau_[m]);
        }
        return x;
    }

  private:
    double level_[MEMBRANE_MODES], tau_[MEMBRANE_MODES], ph_[MEMBRANE_MODES];
};

// Noise band-limited between two corner frequencies, 24 dB per octave on each side.
class BandNoise {
  public:
    BandNoise(double lo_hz, double hi_hz)
        : hp1_(lo_hz, 0.54), hp2_(lo_hz, 1.31), lp1_(hi_hz, 0.54), lp2_(hi_hz, 1.31) {}
    double run(double noise) { return lp2_.low(lp1_.low(hp2_.high(hp1_.high(noise)))); }

  private:
    Svf hp1_, hp2_, lp1_, lp2_;
};

// ---- Kick: a short, low body, a beater click and the shell's knock -----------------------

struct Kick {
    double f_end;      // Hz where the body settles
    double sweep;      // body pitch right after the hit, as a multiple of f_end
    double tau_pitch;  // s, how fast the pitch falls
    double tau_body;   // s, the body's decay
    double drive;      // soft saturation: harder hits get rounder, louder bodies
    double click;      // level of the beater's click
    double knock;      // level of the head's upper modes and the shell
    double seconds;
    std::uint64_t seed;
};

inline Sound kick(const Kick& p) {
    static constexpr double LEVELS[MEMBRANE_MODES] = {0.0,  0.32, 0.22, 0.16, 0.12,  0.1,
                                                      0.08, 0.07, 0.05, 0.04, 0.035, 0.03};
    static constexpr double TAUS[MEMBRANE_MODES] = {1.0,  0.045, 0.035, 0.03,  0.026, 0.022,
                                                    0.02, 0.018, 0.016, 0.014, 0.013, 0.012};
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Membrane upper(LEVELS, TAUS, rng);
    BandNoise beater(1000.0, 5000.0), felt(300.0, 2500.0);
    Svf shell(520.0 * p.f_end / 52.0, 4.0), shell2(910.0 * p.f_end / 52.0, 5.0);
    double ph = 0.0;
    const double norm = std::tanh(p.drive);
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f = p.f_end * (1.0 + (p.sweep - 1.0) * decay(t, p.tau_pitch));
        ph = wrap_phase(ph + 2.0 * PI * f / SAMPLE_RATE);
        const double a = attack(t, 0.0006);
        double body = std::sin(ph) * a * decay(t, p.tau_body);
        body = std::tanh(p.drive * body) / norm;
        const double noise = rng.bipolar();
        // The beater: a few milliseconds of hard click, then the felt against the head.
        const double click =
            beater.run(noise) * attack(t, 0.0001) * (decay(t, 0.0012) + 0.25 * decay(t, 0.006));
        const double thud = felt.run(noise) * attack(t, 0.0003) * decay(t, 0.012);
        const double head = upper.next(t, f) * a;
        const double box = (shell.band(noise) + 0.6 * shell2.band(noise)) * decay(t, 0.03);
        s.l[i] = s.r[i] =
            body + p.click * (2.2 * click + 0.6 * thud) + p.knock * (head + 1.2 * box);
    }
    return s;
}

// ---- Snare: head modes, a shell burst, a stick crack and wires shaped like real ones ----

struct Snare {
    double f0;         // Hz of the lowest head mode
    double tau_tone;   // s
    double tone;       // level of the head
    double wires;      // level of the wires
    double tau_wires;  // s, the rattle's decay
    double wire_hp;    // Hz, lowest wire frequency
    double crack;      // level of the stick's crack
    double seconds;
    std::uint64_t seed;
};

inline Sound snare(const Snare& p) {
    static constexpr double LEVELS[MEMBRANE_MODES] = {1.0,  0.65, 0.5,  0.42, 0.34, 0.28,
                                                      0.24, 0.2,  0.17, 0.14, 0.12, 0.1};
    static constexpr double TAU_SHARES[MEMBRANE_MODES] = {1.0,  0.7,  0.55, 0.5,  0.45, 0.4,
                                                          0.36, 0.33, 0.3,  0.28, 0.26, 0.24};
    double taus[MEMBRANE_MODES];
    for (std::size_t m = 0; m < MEMBRANE_MODES; ++m) taus[m] = TAU_SHARES[m] * p.tau_tone;
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Membrane head(LEVELS, taus, rng);
    // Wires: a broad peak from 3 to 6 kHz over a gentler floor, and a steep fall above 8.5 kHz.
    Svf hp1(p.wire_hp, 0.6), hp2(p.wire_hp, 0.9), peak(4300.0, 0.55);
    Svf lp1(8500.0, 0.54), lp2(8500.0, 1.31), lp3(11000.0, 0.7);
    BandNoise shell(400.0, 2000.0), crack_band(1000.0, 3000.0);
    double peak_head = 1e-9;
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f = p.f0 * (1.0 + 0.06 * decay(t, 0.006));
        const double a = attack(t, 0.0004);
        const double h = head.next(t, f) * a;
        peak_head = std::max(peak_head, std::abs(h));
        const double noise = rng.bipolar();
        const double w0 = hp2.high(hp1.high(noise));
        const double w = lp3.low(lp2.low(lp1.low(0.45 * w0 + peak.band(w0))));
        const double wire_env =
            attack(t, 0.0015) * (0.5 * decay(t, 0.03) + 0.5 * decay(t, p.tau_wires));
        // The wires rattle hardest while the head swings: couple them to its motion.
        const double buzz = 0.7 + 0.6 * std::abs(h) / peak_head;
        const double wires = w * wire_env * buzz;
        const double crack =
            crack_band.run(noise) * attack(t, 0.0001) * (decay(t, 0.0025) + 0.2 * decay(t, 0.01));
        const double burst = shell.run(noise) * a * decay(t, 0.014);
        const double x =
            p.tone * 0.45 * h + p.wires * wires + p.crack * 1.6 * crack + 0.9 * p.tone * burst;
        s.l[i] = s.r[i] = std::tanh(1.3 * x) / std::tanh(1.3);
    }
    return s;
}

// ---- Toms: a tuned membrane rich in upper modes, a small glide, a hard stick attack ------

struct Tom {
    double f0;     // Hz the tom settles to
    double bend;   // pitch above f0 right after the hit, as a fraction
    double tau;    // s, decay of the lowest mode
    double stick;  // level of the stick attack
    double seconds;
    std::uint64_t seed;
};

inline Sound tom(const Tom& p) {
    static constexpr double LEVELS[MEMBRANE_MODES] = {1.0,  0.62, 0.45, 0.38, 0.3,  0.26,
                                                      0.22, 0.19, 0.16, 0.13, 0.11, 0.09};
    static constexpr double TAU_SHARES[MEMBRANE_MODES] = {1.0,  0.42, 0.3,  0.27, 0.22, 0.19,
                                                          0.17, 0.15, 0.13, 0.12, 0.11, 0.1};
    double taus[MEMBRANE_MODES];
    for (std::size_t m = 0; m < MEMBRANE_MODES; ++m) taus[m] = TAU_SHARES[m] * p.tau;
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Membrane head(LEVELS, taus, rng);
    // The stick's attack sits higher on a smaller drum.
    const double k = std::sqrt(p.f0 / 120.0);
    BandNoise stick_band(1200.0 * k, 5000.0 * k), skin(600.0 * k, 3500.0 * k);
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // A quick drop as the head rebounds and a slower glide as the ring dies.
        const double f = p.f0 * (1.0 + p.bend * (0.6 * decay(t, 0.04) + 0.4 * decay(t, 0.25)));
        const double a = attack(t, 0.0005);
        double x = head.next(t, f) * a;
        x = std::tanh(1.4 * x) / std::tanh(1.4);
        const double noise = rng.bipolar();
        x += p.stick * stick_band.run(noise) * attack(t, 0.0001) *
             (decay(t, 0.003) + 0.3 * decay(t, 0.012));
        // The head's dense upper modes: a band of noise that dies within tens of milliseconds.
        x += 1.5 * p.stick * skin.run(noise) * a * decay(t, 0.05);
        s.l[i] = s.r[i] = x;
    }
    return s;
}

// ---- Hi-hats: detuned square-wave clusters and noise, high-passed -----------------------

struct Hat {
    double scale;    // frequency scale of the metal's oscillators
    double tau1;     // s, the first, fast decay
    double tau2;     // s, the ringing that follows
    double ring;     // share of the slower ring
    double hp;       // Hz, lowest frequency kept
    double centre;   // Hz, the band the metal is strongest in
    double top;      // Hz, where the top end rolls off
    double noise;    // noise against metal, 0 to 1
    double sizzle;   // depth of the irregular flutter of two loose plates
    double shimmer;  // level of the plates' own ringing partials (open hats ring, closed don't)
    double seconds;
    std::uint64_t seed;      // the pair of plates: their tuning and ringing
    std::uint64_t hit;       // this stroke: noise, flutter, how each partial is excited
    double wander = 0.0;     // depth of the random pitch wander of every tone, as a fraction
    double wander_hz = 0.0;  // how fast it wanders
};

// Two channels from the same recipe with slightly different tuning and noise: a real pair
// of hats in front of two microphones is never the same signal twice.
inline Sound hat(const Hat& p) {
    static constexpr double RATIOS[] = {1.0, 1.4828, 1.8003, 2.5464, 2.6306, 3.8969};
    Sound s = blank(p.seconds);
    Rng plates(p.seed), stroke(p.hit);
    Svf flutter_lp(38.0, 0.6);
    // Irregular flutter of two loose plates, roughly within -1 .. 1.
    std::vector<double> flutter(s.l.size());
    for (double& v : flutter) v = std::tanh(30.0 * flutter_lp.low(stroke.bipolar()));
    constexpr int RINGING = 48;
    double ring_f[RINGING], ring_tau[RINGING];
    for (int k = 0; k < RINGING; ++k) {
        ring_f[k] = 3000.0 * std::pow(13000.0 / 3000.0, plates.uniform());
        ring_tau[k] = p.tau2 * plates.between(0.4, 1.1);
    }
    for (int ch = 0; ch < 2; ++ch) {
        Rng rng(p.hit * 7 + static_cast<std::uint64_t>(ch) + 1);
        std::vector<Square> osc;
        double osc_f[6], osc_rate[6], osc_phase[6];
        // Every draw in a statement of its own: the order of arguments is up to the compiler, and
        // the kit must come out the same from every compiler.
        for (std::size_t k = 0; k < 6; ++k) {
            const double detune = 1.0 + 0.008 * plates.bipolar();
            const double phase = rng.uniform();
            osc_f[k] = 205.3 * p.scale * RATIOS[k] * detune;
            osc_rate[k] = plates.between(0.3, 1.2);
            osc_phase[k] = rng.uniform() * 2.0 * PI;
            osc.emplace_back(osc_f[k], phase);
        }
        // Loose plates wobble: their metal drifts in pitch, each tone at its own slow pace.
        const double drift = 0.006 * p.sizzle;
        // And open plates keep touching and parting, which throws every tone off its pitch
        // at random, a little faster: the ring is a moving sheen, not a chord of steady tones.
        const double jitter = p.wander;
        std::vector<Wander> osc_wander, ring_wander;
        if (jitter > 0.0)
            for (int k = 0; k < 6 + RINGING; ++k)
                (k < 6 ? osc_wander : ring_wander)
                    .emplace_back(p.wander_hz, RingingPartial::DRIFT_BLOCK,
                                  p.hit * 1009 + static_cast<std::uint64_t>(ch * 100 + k));
        std::vector<RingingPartial> ringing;
        for (int k = 0; k < RINGING; ++k) {
            const double detune = 1.0 + 0.001 * plates.bipolar();
            const double level = rng.between(0.2, 1.0);
            const double phase = rng.uniform() * 2.0 * PI;
            const double beat = plates.between(0.4, 3.0);
            const double rate = plates.between(0.2, 0.9);
            const double drift_phase = rng.uniform() * 2.0 * PI;
            ringing.emplace_back(ring_f[k] * detune, level, ring_tau[k], phase, beat, 0.45, 0.0015,
                                 rate, drift_phase);
        }
        Svf band(p.centre, 1.1), hp1(p.hp, 0.7), hp2(p.hp, 0.7), top(p.top, 0.7), tip(6000.0, 0.7);
        auto& out = ch == 0 ? s.l : s.r;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            if ((drift > 0.0 || jitter > 0.0) && i % RingingPartial::DRIFT_BLOCK == 0) {
                for (std::size_t k = 0; k < 6; ++k) {
                    const double bend = jitter > 0.0 ? jitter * osc_wander[k].next() : 0.0;
                    osc[k].set_freq(
                        osc_f[k] *
                        (1.0 + drift * std::sin(2.0 * PI * osc_rate[k] * t + osc_phase[k]) + bend));
                }
                if (jitter > 0.0)
                    for (int k = 0; k < RINGING; ++k)
                        ringing[k].bend(jitter * ring_wander[k].next());
            }
            double v[6];
            for (std::size_t k = 0; k < 6; ++k) v[k] = osc[k].next();
            // Ring-modulating pairs spreads the partials the way cymbal bronze does.
            const double metal = (v[0] + v[1] + v[2] + v[3] + v[4] + v[5]) / 6.0 +
                                 0.4 * (v[0] * v[3] + v[1] * v[4] + v[2] * v[5]) / 3.0;
            const double n = rng.bipolar();
            const double x = (1.0 - p.noise) * band.band(metal) + p.noise * n;
            double y = top.low(hp2.high(hp1.high(x)));
            const double env =
                attack(t, 0.0003) * ((1.0 - p.ring) * decay(t, p.tau1) + p.ring * decay(t, p.tau2));
            y *= env * (1.0 + p.sizzle * flutter[i]);
            y += 0.12 * tip.high(n) * attack(t, 0.0001) * decay(t, 0.0015);
            if (p.shimmer > 0.0) {
                double r = 0.0;
                for (RingingPartial& q : ringing) r += q.next();
                y += p.shimmer * 0.05 * attack(t, 0.0003) * r;
            }
            out[i] = y;
        }
    }
    return s;
}

// ---- Ride and crash: hundreds of decaying partials, a bell, a darkening wash ------------

struct Cymbal {
    int partials;       // number of inharmonic partials per channel
    double f_lo, f_hi;  // Hz, the partials' range
    double centre;      // Hz where the partials are strongest
    double spread;      // octaves, the width of that region
    double tau_1k;      // s, decay of a partial at 1 kHz (higher ones die sooner)
    double tau_max;     // s, the longest decay of any partial
    double drift;       // depth of the partials' slow wobble, as a fraction of the frequency
    double metal;       // level of the partials
    double wash;        // level of the noise wash
    double tau_wash;    // s
    double bloom;       // s, how long the wash takes to swell after the hit
    double bright;      // Hz, the wash's cutoff at the hit
    double dark;        // Hz, the cutoff it falls to
    double tau_bright;  // s
    double bell;        // level of the bell's ping (a ride's stick on the cymbal)
    double bell_f;      // Hz
    double ping;        // level of the stick transient
    double seconds;
    std::uint64_t seed;  // the cymbal: its partials and how each microphone hears them
    std::uint64_t hit;   // this stroke: phases, excitation and noise
    // A thin crash spreads the hit's energy into a sheen of dense upper modes that builds up
    // just after it: its air above 10 kHz.
    double air = 0.0;        // level of that sheen
    double air_hz = 0.0;     // Hz, where it begins; it spans an octave
    double air_bloom = 0.0;  // s, how long it takes to build up
    double tau_air = 0.0;    // s, its decay
};

inline Sound cymbal(const Cymbal& p) {
    Sound s = blank(p.seconds);
    Rng layout(p.seed);
    struct Mode {
        double f, level, tau, phase, beat, twin, rate, drift_phase;
    };
    std::vector<Mode> modes;
    for (int k = 0; k < p.partials; ++k) {
        const double f = p.f_lo * std::pow(p.f_hi / p.f_lo, layout.uniform());
        const double octaves = std::log2(f / p.centre) / p.spread;
        const double level = std::exp(-0.5 * octaves * octaves) * layout.between(0.3, 1.0);
        // Higher partials die sooner; the lowest ones do not outlast the cymbal's own ring.
        const double tau =
            std::min(p.tau_1k * std::pow(f / 1000.0, -0.3), p.tau_max) * layout.between(0.6, 1.4);
        // Each mode of a real plate is a close pair that beats, and the pair wobbles slowly.
        const double beat = layout.between(0.3, 3.0);
        const double twin = layout.between(0.2, 0.6);
        const double rate = layout.between(0.1, 0.7);
        const double drift_phase = layout.uniform() * 2.0 * PI;
        modes.push_back({f, level, tau, 0.0, beat, twin, rate, drift_phase});
    }
    // This stroke: how strongly, and in which phase, it sets each mode going.
    Rng stroke(p.hit);
    for (Mode& m : modes) {
        m.level *= stroke.between(0.75, 1.25);
        m.phase = stroke.uniform() * 2.0 * PI;
    }
    static constexpr double BELL_RATIOS[] = {1.0, 1.51, 2.36, 2.93, 4.05};
    for (int ch = 0; ch < 2; ++ch) {
        Rng rng(p.hit * 13 + static_cast<std::uint64_t>(ch) + 5);
        std::vector<RingingPartial> bank;
        double level_sum = 0.0;
        for (const Mode& m : modes) {
            // Each microphone hears every mode slightly detuned (Doppler of the wobble), in
            // its own phase and at its own strength: decorrelated channels of one cymbal.
            const double level = m.level * layout.between(0.6, 1.4);
            const double detune = 1.0 + 0.0005 * layout.bipolar();
            const double phase = m.phase + 0.8 * layout.bipolar();
            const double drift_phase = m.drift_phase + 0.5 * layout.bipolar();
            bank.emplace_back(m.f * detune, level, m.tau, phase, m.beat, m.twin, p.drift, m.rate,
                              drift_phase);
            level_sum += level;
        }
        std::vector<RingingPartial> bell;
        for (int k = 0; k < 5; ++k) {
            const double detune = 1.0 + 0.0008 * layout.bipolar();
            const double phase = rng.uniform() * 2.0 * PI;
            const double beat = layout.between(0.2, 1.0);
            const double rate = layout.between(0.1, 0.4);
            const double drift_phase = rng.uniform() * 2.0 * PI;
            // The bell rings about as long as the cymbal's longest partials, no longer.
            bell.emplace_back(p.bell_f * BELL_RATIOS[k] * detune, 1.0 / (1.0 + k),
                              1.1 * p.tau_max / (1.0 + 0.5 * k), phase, beat, 0.3, p.drift, rate,
                              drift_phase);
        }
        Svf wash_lp, wash_hp(1800.0, 0.7), wash_hp2(1800.0, 0.7), tick(5000.0, 0.7);
        BandNoise air_band(p.air_hz, 2.0 * p.air_hz);
        Rng air_rng(p.hit * 17 + static_cast<std::uint64_t>(ch) + 3);
        auto& out = ch == 0 ? s.l : s.r;
        const double metal_norm = p.metal * 4.0 / level_sum;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            double m = 0.0;
            for (RingingPartial& q : bank) m += q.next();
            double b = 0.0;
            for (RingingPartial& q : bell) b += q.next();
            const double n = rng.bipolar();
            if (i % 32 == 0)
                wash_lp.tune(p.dark + (p.bright - p.dark) * decay(t, p.tau_bright), 0.8);
            const double wash = wash_hp2.high(wash_hp.high(wash_lp.low(n))) * attack(t, p.bloom) *
                                decay(t, p.tau_wash);
            const double a = attack(t, 0.0004);
            out[i] = a * (metal_norm * m + p.bell * b) + p.wash * wash +
                     p.ping * tick.high(n) * attack(t, 0.0001) * decay(t, 0.002);
            if (p.air > 0.0)
                out[i] += p.air * air_band.run(air_rng.bipolar()) * attack(t, p.air_bloom) *
                          decay(t, p.tau_air);
        }
    }
    return s;
}

}  // namespace kitsynth
