// The drum models of the synthesizer. Each takes a small record of its sound's parameters
// and renders one dry hit from time 0, in stereo; kitsynth.cpp adds the room, the silence
// before the hit and the final level. The models follow how the real instruments make sound:
// a struck membrane is a few inharmonic modes whose pitch falls as the tension relaxes;
// snare wires are noise that buzzes with the head; hats and cymbals are dense metallic
// partials plus a noisy wash that darkens as it dies away.
#pragma once

#include <cmath>
#include <cstdint>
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

// ---- Kick: a sine body swept down in pitch, a beater click and a soft low thump --------

struct Kick {
    double f_end;      // Hz where the body settles
    double f_start;    // Hz of the body right after the hit
    double tau_pitch;  // s, how fast the pitch falls
    double knock_hz;   // extra pitch in the first milliseconds: the beater's knock
    double tau_body;   // s, the main decay
    double tail;       // share of the slower boom
    double tau_tail;   // s
    double drive;      // soft saturation: harder hits get rounder, louder bodies
    double click;      // level of the beater's noise
    double seconds;
    std::uint64_t seed;
};

inline Sound kick(const Kick& p) {
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Svf beater(3500.0, 0.7), thump(140.0, 0.7);
    double ph = 0.0, ph2 = 0.0;
    const double norm = std::tanh(p.drive);
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f =
            p.f_end + (p.f_start - p.f_end) * decay(t, p.tau_pitch) + p.knock_hz * decay(t, 0.0012);
        ph = wrap_phase(ph + 2.0 * PI * f / SAMPLE_RATE);
        ph2 = std::fmod(ph2 + 2.0 * PI * 1.58 * f / SAMPLE_RATE, 2.0 * PI);
        const double a = attack(t, 0.0004);
        const double env =
            a * ((1.0 - p.tail) * decay(t, p.tau_body) + p.tail * decay(t, p.tau_tail));
        double body = std::sin(ph) * env + 0.12 * std::sin(ph2) * a * decay(t, 0.035);
        body = std::tanh(p.drive * body) / norm;
        const double noise = rng.bipolar();
        const double click = p.click * beater.band(noise) * attack(t, 0.0002) * decay(t, 0.0028);
        const double low = 0.6 * thump.low(noise) * a * decay(t, 0.02);
        s.l[i] = s.r[i] = body + click + low;
    }
    return s;
}

// ---- Snare: membrane modes, wires that buzz with the head, a stick crack ----------------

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
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Svf hp1(p.wire_hp, 0.7), hp2(p.wire_hp, 0.7), lp(12000.0, 0.7), sheen(5500.0, 1.2);
    Svf crack_bp(3200.0, 0.9), shell(420.0, 1.4);
    double ph1 = 0.0, ph2 = 0.0, ph3 = 0.0;
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f = p.f0 * (1.0 + 0.12 * decay(t, 0.007));
        ph1 = wrap_phase(ph1 + 2.0 * PI * f / SAMPLE_RATE);
        ph2 = std::fmod(ph2 + 2.0 * PI * 1.59 * f / SAMPLE_RATE, 2.0 * PI);
        ph3 = std::fmod(ph3 + 2.0 * PI * 2.14 * f / SAMPLE_RATE, 2.0 * PI);
        const double a = attack(t, 0.0005);
        const double head = std::sin(ph1) * decay(t, p.tau_tone);
        const double tone = a * (head + 0.5 * std::sin(ph2) * decay(t, 0.6 * p.tau_tone) +
                                 0.28 * std::sin(ph3) * decay(t, 0.45 * p.tau_tone));
        const double noise = rng.bipolar();
        const double w = lp.low(hp2.high(hp1.high(noise)));
        const double wire_env =
            attack(t, 0.0012) * (0.55 * decay(t, 0.025) + 0.45 * decay(t, p.tau_wires));
        // The wires rattle hardest while the head swings: couple them to its motion.
        const double buzz = 0.75 + 0.5 * std::abs(head);
        const double wires = (w + 0.6 * sheen.band(noise)) * wire_env * buzz;
        const double crack = crack_bp.band(noise) * attack(t, 0.0002) * decay(t, 0.0035);
        const double body = shell.band(noise) * a * decay(t, 0.03);
        const double x = p.tone * tone + p.wires * wires + p.crack * crack + 0.5 * body;
        s.l[i] = s.r[i] = std::tanh(1.3 * x) / std::tanh(1.3);
    }
    return s;
}

// ---- Toms: a tuned membrane whose pitch falls after the hit, and a stick attack ---------

struct Tom {
    double f0;     // Hz the tom settles to
    double bend;   // pitch above f0 right after the hit, as a fraction
    double tau;    // s, decay of the lowest mode
    double stick;  // level of the stick attack
    double seconds;
    std::uint64_t seed;
};

inline Sound tom(const Tom& p) {
    static constexpr double RATIOS[] = {1.0, 1.59, 2.14, 2.30, 2.65};
    static constexpr double LEVELS[] = {1.0, 0.42, 0.22, 0.14, 0.08};
    static constexpr double TAUS[] = {1.0, 0.5, 0.36, 0.3, 0.25};
    Sound s = blank(p.seconds);
    Rng rng(p.seed);
    Svf stick_bp(2600.0, 0.8), head_lp(1400.0, 0.7);
    double ph[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < s.l.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // A quick drop as the head rebounds and a slower glide as the ring dies.
        const double f = p.f0 * (1.0 + p.bend * (0.7 * decay(t, 0.045) + 0.3 * decay(t, 0.3)));
        const double a = attack(t, 0.0006);
        double x = 0.0;
        for (std::size_t m = 0; m < 5; ++m) {
            ph[m] = std::fmod(ph[m] + 2.0 * PI * RATIOS[m] * f / SAMPLE_RATE, 2.0 * PI);
            x += LEVELS[m] * std::sin(ph[m]) * decay(t, TAUS[m] * p.tau);
        }
        x *= a;
        x = std::tanh(1.6 * x) / std::tanh(1.6);
        const double noise = rng.bipolar();
        x += p.stick * stick_bp.band(noise) * attack(t, 0.0002) * decay(t, 0.004);
        x += 0.35 * head_lp.low(noise) * a * decay(t, 0.03);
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
    std::uint64_t seed;  // the pair of plates: their tuning and ringing
    std::uint64_t hit;   // this stroke: noise, flutter, how each partial is excited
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
        // Every draw in a statement of its own: the order of arguments is up to the compiler, and
        // the kit must come out the same from every compiler.
        for (double r : RATIOS) {
            const double detune = 1.0 + 0.008 * plates.bipolar();
            const double phase = rng.uniform();
            osc.emplace_back(205.3 * p.scale * r * detune, phase);
        }
        std::vector<Partial> ringing;
        for (int k = 0; k < RINGING; ++k) {
            const double detune = 1.0 + 0.001 * plates.bipolar();
            const double level = rng.between(0.2, 1.0);
            const double phase = rng.uniform() * 2.0 * PI;
            ringing.emplace_back(ring_f[k] * detune, level, ring_tau[k], phase);
        }
        Svf band(p.centre, 1.1), hp1(p.hp, 0.7), hp2(p.hp, 0.7), top(p.top, 0.7), tip(6000.0, 0.7);
        auto& out = ch == 0 ? s.l : s.r;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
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
                for (Partial& q : ringing) r += q.next();
                y += p.shimmer * 0.05 * attack(t, 0.0003) * r;
            }
            out[i] = y;
        }
    }
    return s;
}

// The foot "chick": two plates clapped together, soft and short, no stick.
struct FootHat {
    double centre;  // Hz
    double tau;     // s
    double seconds;
    std::uint64_t seed;
};

inline Sound foot_hat(const FootHat& p) {
    Sound s = blank(p.seconds);
    Rng shared(p.seed);
    Svf thud(110.0, 0.8);
    std::vector<double> low(s.l.size());
    for (std::size_t i = 0; i < low.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        low[i] = 0.25 * thud.low(shared.bipolar()) * attack(t, 0.003) * decay(t, 0.02);
    }
    for (int ch = 0; ch < 2; ++ch) {
        Rng rng(p.seed * 11 + static_cast<std::uint64_t>(ch) + 3);
        Svf band(p.centre * (1.0 + 0.03 * rng.bipolar()), 1.4), hp1(2500.0, 0.7), hp2(2500.0, 0.7),
            soft(9000.0, 0.7);
        auto& out = ch == 0 ? s.l : s.r;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            // The plates meet over a few milliseconds rather than being struck.
            const double env =
                attack(t, 0.0025) * (0.7 * decay(t, p.tau) + 0.3 * decay(t, 3 * p.tau));
            const double n = rng.bipolar();
            out[i] = soft.low(hp2.high(hp1.high(band.band(n) + 0.3 * n))) * env + low[i];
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
};

inline Sound cymbal(const Cymbal& p) {
    Sound s = blank(p.seconds);
    Rng layout(p.seed);
    struct Mode {
        double f, level, tau, phase;
    };
    std::vector<Mode> modes;
    for (int k = 0; k < p.partials; ++k) {
        const double f = p.f_lo * std::pow(p.f_hi / p.f_lo, layout.uniform());
        const double octaves = std::log2(f / p.centre) / p.spread;
        const double level = std::exp(-0.5 * octaves * octaves) * layout.between(0.3, 1.0);
        const double tau = p.tau_1k * std::pow(f / 1000.0, -0.3) * layout.between(0.6, 1.4);
        modes.push_back({f, level, tau, 0.0});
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
        std::vector<Partial> bank;
        double level_sum = 0.0;
        for (const Mode& m : modes) {
            // Each microphone hears every mode slightly detuned (Doppler of the wobble), in
            // its own phase and at its own strength: decorrelated channels of one cymbal.
            const double level = m.level * layout.between(0.6, 1.4);
            const double detune = 1.0 + 0.0005 * layout.bipolar();
            const double phase = m.phase + 0.8 * layout.bipolar();
            bank.emplace_back(m.f * detune, level, m.tau, phase);
            level_sum += level;
        }
        std::vector<Partial> bell;
        for (int k = 0; k < 5; ++k) {
            const double detune = 1.0 + 0.0008 * layout.bipolar();
            const double phase = rng.uniform() * 2.0 * PI;
            bell.emplace_back(p.bell_f * BELL_RATIOS[k] * detune, 1.0 / (1.0 + k),
                              0.9 / (1.0 + 0.5 * k), phase);
        }
        Svf wash_lp, wash_hp(1800.0, 0.7), wash_hp2(1800.0, 0.7), tick(5000.0, 0.7);
        auto& out = ch == 0 ? s.l : s.r;
        const double metal_norm = p.metal * 4.0 / level_sum;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            double m = 0.0;
            for (Partial& q : bank) m += q.next();
            double b = 0.0;
            for (Partial& q : bell) b += q.next();
            const double n = rng.bipolar();
            if (i % 32 == 0)
                wash_lp.tune(p.dark + (p.bright - p.dark) * decay(t, p.tau_bright), 0.8);
            const double wash = wash_hp2.high(wash_hp.high(wash_lp.low(n))) * attack(t, p.bloom) *
                                decay(t, p.tau_wash);
            const double a = attack(t, 0.0004);
            out[i] = a * (metal_norm * m + p.bell * b) + p.wash * wash +
                     p.ping * tick.high(n) * attack(t, 0.0001) * decay(t, 0.002);
        }
    }
    return s;
}

}  // namespace kitsynth
