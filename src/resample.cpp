// Windowed-sinc sample-rate conversion. Threads: pure functions (kit-loading thread).
// Built with -ffp-contract=off so that no multiply-add is fused: the tap-by-tap sum and the
// cached sum then round the same way on every machine.
#include "resample.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace {

struct Filter {
    double ratio;       // output rate / input rate
    double cutoff;      // of the sinc, relative to the input's Nyquist frequency
    double half_width;  // in input frames
};

Filter make_filter(std::uint32_t rate_in, std::uint32_t rate_out) {
    Filter f{};
    f.ratio = static_cast<double>(rate_out) / static_cast<double>(rate_in);
    f.cutoff = std::min(f.ratio, 1.0) * 0.97;
    f.half_width = 16.0 / f.cutoff;
    return f;
}

// The weight of an input frame at distance x (in zero crossings of the sinc) from the
// output position.
double tap_weight(double x, double cutoff) {
    const double pi = std::numbers::pi;
    double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(pi * x) / (pi * x);
    double window = 0.42 + 0.5 * std::cos(pi * x / 16.0) + 0.08 * std::cos(2.0 * pi * x / 16.0);
    return window * sinc * cutoff;
}

// Huge sums would become infinite as f32 and NaN input would stay NaN; the engine gets
// neither.
float to_finite_f32(double v) {
    if (std::fabs(v) <= static_cast<double>(FLT_MAX)) return static_cast<float>(v);
    if (std::isnan(v)) return 0.0f;
    return v > 0 ? FLT_MAX : -FLT_MAX;
}

void resample_direct(std::span<const float> in, std::size_t in_frames, const Filter& f,
                     std::vector<float>& out) {
    const std::int64_t last = static_cast<std::int64_t>(in_frames) - 1;
    const std::size_t out_frames = out.size() / 2;
    for (std::size_t j = 0; j < out_frames; ++j) {
        double t = static_cast<double>(j) / f.ratio;
        std::int64_t lo = std::max<std::int64_t>(std::ceil(t - f.half_width), 0);
        std::int64_t hi = std::min<std::int64_t>(std::floor(t + f.half_width), last);
        double left = 0.0;
        double right = 0.0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            double w = tap_weight((static_cast<double>(k) - t) * f.cutoff, f.cutoff);
            left += w * in[2 * k];
            right += w * in[2 * k + 1];
        }
        out[2 * j] = to_finite_f32(left);
        out[2 * j + 1] = to_finite_f32(right);
    }
}

// The weights of one fractional output position: taps first_tap .. first_tap + count - 1,
// counted from the start of the period (input frame m x q for output frame m x p + r).
struct Phase {
    std::int64_t first_tap;
    std::size_t count;
    std::size_t weight_index;
};

void resample_cached(std::span<const float> in, std::size_t in_frames, const Filter& f,
                     std::uint64_t p, std::uint64_t q, std::vector<float>& out) {
    // Output frame j = m x p + r sits at t = m x q + (r x q) / p: the part past the period
    // start depends only on r.
    std::vector<Phase> phases(p);
    std::vector<double> weights;
    weights.reserve(p * (static_cast<std::size_t>(2.0 * f.half_width) + 2));
    for (std::uint64_t r = 0; r < p; ++r) {
        std::uint64_t whole = r * q / p;
        double frac = static_cast<double>(r * q % p) / static_cast<double>(p);
        auto d_lo = static_cast<std::int64_t>(std::ceil(frac - f.half_width));
        auto d_hi = static_cast<std::int64_t>(std::floor(frac + f.half_width));
        phases[r].first_tap = static_cast<std::int64_t>(whole) + d_lo;
        phases[r].count = static_cast<std::size_t>(std::max<std::int64_t>(d_hi - d_lo + 1, 0));
        phases[r].weight_index = weights.size();
        for (std::int64_t d = d_lo; d <= d_hi; ++d) {
            weights.push_back(tap_weight((static_cast<double>(d) - frac) * f.cutoff, f.cutoff));
        }
    }

    // Stereo pairs as f64 once, instead of a conversion per tap.
    std::vector<double> wide(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(2 * in_frames));
    const double* src = wide.data();
    const auto n = static_cast<std::int64_t>(in_frames);
    const std::size_t out_frames = out.size() / 2;
    std::int64_t period_start = 0;
    std::uint64_t r = 0;
    for (std::size_t j = 0; j < out_frames; ++j) {
        const Phase& ph = phases[r];
        std::int64_t lo = period_start + ph.first_tap;
        std::int64_t end = lo + static_cast<std::int64_t>(ph.count);  // one past the last tap
        const double* w = weights.data() + ph.weight_index;
        if (lo < 0) {
            w -= lo;
            lo = 0;
        }
        end = std::min(end, n);
        double left = 0.0;
        double right = 0.0;
        for (std::int64_t k = lo; k < end; ++k, ++w) {
            left += *w * src[2 * k];
            right += *w * src[2 * k + 1];
        }
        out[2 * j] = to_finite_f32(left);
        out[2 * j + 1] = to_finite_f32(right);
        if (++r == p) {
            r = 0;
            period_start += static_cast<std::int64_t>(q);
        }
    }
}

}  // namespace

std::vector<float> resample_stereo(std::span<const float> frames, std::uint32_t rate_in,
                                   std::uint32_t rate_out, std::size_t max_cached_weights) {
    if (rate_in == 0 || rate_out == 0) return {};
    const std::size_t in_frames = frames.size() / 2;
    if (in_frames == 0) return {};
    const Filter f = make_filter(rate_in, rate_out);
    // Halves round away from zero.
    const double out_exact = std::round(static_cast<double>(in_frames) * f.ratio);
    if (out_exact > static_cast<double>(PTRDIFF_MAX / 8)) {
        throw std::length_error("the resampled sample would not fit in memory");
    }
    std::vector<float> out(2 * static_cast<std::size_t>(out_exact));
    if (out.empty()) return out;

    const std::uint64_t g = std::gcd(rate_in, rate_out);
    const std::uint64_t p = rate_out / g;
    const std::uint64_t q = rate_in / g;
    const double taps_per_phase = 2.0 * f.half_width + 2.0;
    const bool cache_fits =
        static_cast<double>(p) * taps_per_phase <= static_cast<double>(max_cached_weights);
    if (cache_fits && p <= out.size() / 2) {
        resample_cached(frames, in_frames, f, p, q, out);
    } else {
        resample_direct(frames, in_frames, f, out);
    }
    return out;
}
