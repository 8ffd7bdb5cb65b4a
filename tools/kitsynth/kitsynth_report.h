// Key figures of a finished sample, printed by `kitsynth --report`: a way to check by eye that
// every drum has a plausible level, brightness, length and stereo image.
#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <string_view>
#include <vector>

#include "kitsynth_drums.h"

namespace kitsynth {

inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Power-weighted mean frequency over the whole sample, both channels.
inline double spectral_centroid(const Sound& s) {
    constexpr std::size_t N = 4096;
    double num = 0.0, den = 0.0;
    for (const auto* ch : {&s.l, &s.r})
        for (std::size_t start = 0; start < ch->size(); start += N / 2) {
            std::vector<std::complex<double>> a(N);
            for (std::size_t i = 0; i < N && start + i < ch->size(); ++i)
                a[i] = (*ch)[start + i] *
                       (0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(i) / N));
            fft(a);
            for (std::size_t k = 1; k < N / 2; ++k) {
                const double p = std::norm(a[k]);
                num += p * static_cast<double>(k) * SAMPLE_RATE / N;
                den += p;
            }
        }
    return den > 0.0 ? num / den : 0.0;
}

// Brightness of the hit itself, as a listener's analysis tools give it: the spectral centroid
// (magnitude-weighted) of the mono sum in 2048-frame Hann windows every 512 frames, all inside
// the 100 ms after the onset, averaged over the windows.
inline double attack_centroid(const Sound& s, std::size_t onset) {
    constexpr std::size_t N = 2048, HOP = 512;
    double sum = 0.0;
    int count = 0;
    for (std::size_t start = onset; start + N <= onset + frames(0.1); start += HOP) {
        std::vector<std::complex<double>> a(N);
        for (std::size_t i = 0; i < N && start + i < s.l.size(); ++i)
            a[i] = 0.5 * (s.l[start + i] + s.r[start + i]) *
                   (0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(i) / N));
        fft(a);
        double num = 0.0, den = 0.0;
        for (std::size_t k = 1; k < N / 2; ++k) {
            const double m = std::abs(a[k]);
            num += m * static_cast<double>(k) * SAMPLE_RATE / N;
            den += m;
        }
        if (den > 0.0) sum += num / den, ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// The drum's pitch `from_s` after the onset: the strongest peak from 30 to 400 Hz in the next
// `seconds`, found in a finely zero-padded spectrum of the mono sum.
inline double body_pitch(const Sound& s, std::size_t onset, double from_s, double seconds) {
    constexpr std::size_t N = 32768;
    const std::size_t from = onset + frames(from_s), len = frames(seconds);
    std::vector<std::complex<double>> a(N);
    for (std::size_t i = 0; i < len && from + i < s.l.size(); ++i)
        a[i] = 0.5 * (s.l[from + i] + s.r[from + i]) *
               (0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(i) / static_cast<double>(len)));
    fft(a);
    const double bin = SAMPLE_RATE / N;
    std::size_t best = static_cast<std::size_t>(30.0 / bin);
    for (std::size_t k = best; k < 400.0 / bin; ++k)
        if (std::norm(a[k]) > std::norm(a[best])) best = k;
    return static_cast<double>(best) * bin;
}

inline void print_report_header() {
    std::printf("%-26s %5s %6s %6s %7s %7s %6s %6s %6s %6s %7s %8s %5s\n", "sample", "len s",
                "peak", "rms", "centroid", "c100ms", "pitch", "glide%", "dec60", "fadedB",
                "onsetms", "dc", "L/R r");
}

// `fade_start`: the frame of `s` where the end fade begins.
inline void print_report_line(std::string_view name, const Sound& s, std::size_t fade_start) {
    const std::size_t n = s.l.size();
    double peak = 0.0, sum_l = 0.0, sum_r = 0.0, ll = 0.0, rr = 0.0, lr = 0.0;
    std::size_t peak_at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double m = std::max(std::abs(s.l[i]), std::abs(s.r[i]));
        if (m > peak) peak = m, peak_at = i;
        sum_l += s.l[i];
        sum_r += s.r[i];
        ll += s.l[i] * s.l[i];
        rr += s.r[i] * s.r[i];
        lr += s.l[i] * s.r[i];
    }
    std::size_t onset = 0, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double m = std::max(std::abs(s.l[i]), std::abs(s.r[i]));
        if (onset == 0 && m > 0.02 * peak) onset = i;
        if (m > 0.001 * peak) last = i;
    }
    // Loudness of the hit itself: the 100 ms after the onset.
    double hit = 0.0;
    const std::size_t hit_end = std::min(n, onset + frames(0.1));
    for (std::size_t i = onset; i < hit_end; ++i) hit += s.l[i] * s.l[i] + s.r[i] * s.r[i];
    const double rms = std::sqrt(hit / (2.0 * static_cast<double>(hit_end - onset)));
    // The level where the end fade begins: the loudest frame of the 10 ms before it.
    double at_fade = 0.0;
    for (std::size_t i = fade_start > frames(0.01) ? fade_start - frames(0.01) : 0;
         i < fade_start && i < n; ++i)
        at_fade = std::max({at_fade, std::abs(s.l[i]), std::abs(s.r[i])});
    std::printf("%-26.*s %5.2f %6.1f %6.1f %7.0f %7.0f %6.1f %6.1f %6.2f %6.1f %7.2f %8.1e %5.2f\n",
                static_cast<int>(name.size()), name.data(), static_cast<double>(n) / SAMPLE_RATE,
                20.0 * std::log10(peak), 20.0 * std::log10(rms), spectral_centroid(s),
                attack_centroid(s, onset), body_pitch(s, onset, 0.02, 0.2),
                100.0 * (body_pitch(s, onset, 0.01, 0.05) / body_pitch(s, onset, 0.3, 0.4) - 1.0),
                static_cast<double>(last - peak_at) / SAMPLE_RATE,
                20.0 * std::log10(std::max(at_fade, 1e-12) / peak),
                1000.0 * static_cast<double>(onset) / SAMPLE_RATE,
                std::max(std::abs(sum_l), std::abs(sum_r)) / static_cast<double>(n),
                lr / std::sqrt(ll * rr));
}

}  // namespace kitsynth
