// Windowed-sinc sample-rate conversion. Threads: one Resampler per thread.
// Built with -ffp-contract=off so that no multiply-add is fused: the tap-by-tap sum and the
// cached sum then round the same way on every machine.
#include "audio/resample.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace {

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

}  // namespace

Resampler::Resampler(std::uint32_t rate_in, std::uint32_t rate_out, std::size_t max_cached_weights)
    : rate_in_(rate_in), rate_out_(rate_out) {
    if (rate_in == 0 || rate_out == 0) return;
    ratio_ = static_cast<double>(rate_out) / static_cast<double>(rate_in);
    cutoff_ = std::min(ratio_, 1.0) * 0.97;
    half_width_ = 16.0 / cutoff_;
    const std::uint64_t g = std::gcd(rate_in, rate_out);
    p_ = rate_out / g;
    q_ = rate_in / g;
    const double taps_per_phase = 2.0 * half_width_ + 2.0;
    cache_fits_ =
        static_cast<double>(p_) * taps_per_phase <= static_cast<double>(max_cached_weights);
}

std::vector<float> Resampler::convert(std::span<const float> frames) {
    if (rate_in_ == 0 || rate_out_ == 0) return {};
    const std::size_t in_frames = frames.size() / 2;
    const double out_frames = std::round(static_cast<double>(in_frames) * ratio_);
    if (out_frames > static_cast<double>(PTRDIFF_MAX / 8)) {
        throw std::length_error("the resampled sample would not fit in memory");
    }
    std::vector<float> out(2 * static_cast<std::size_t>(out_frames));
    if (out.empty()) return out;
    const std::span<const float> in = frames.first(2 * in_frames);
    // A sample shorter than one period gains nothing from the weights of a whole period.
    if (cache_fits_ && (!phases_.empty() || p_ <= out.size() / 2)) {
        if (phases_.empty()) build_phases();
        convert_cached(in, out);
    } else {
        convert_direct(in, out);
    }
    return out;
}

void Resampler::convert_direct(std::span<const float> in, std::vector<float>& out) const {
    const auto last = static_cast<std::int64_t>(in.size() / 2) - 1;
    const std::size_t out_frames = out.size() / 2;
    for (std::size_t j = 0; j < out_frames; ++j) {
        double t = static_cast<double>(j) / ratio_;
        std::int64_t lo = std::max<std::int64_t>(std::ceil(t - half_width_), 0);
        std::int64_t hi = std::min<std::int64_t>(std::floor(t + half_width_), last);
        double left = 0.0;
        double right = 0.0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            double w = tap_weight((static_cast<double>(k) - t) * cutoff_, cutoff_);
            left += w * in[2 * k];
            right += w * in[2 * k + 1];
        }
        out[2 * j] = to_finite_f32(left);
        out[2 * j + 1] = to_finite_f32(right);
    }
}

void Resampler::build_phases() {
    // Output frame j = m x p + r sits at t = m x q + (r x q) / p: the part past the period
    // start depends only on r.
    phases_.resize(p_);
    weights_.reserve(p_ * (static_cast<std::size_t>(2.0 * half_width_) + 2));
    for (std::uint64_t r = 0; r < p_; ++r) {
        const std::uint64_t whole = r * q_ / p_;
        const double frac = static_cast<double>(r * q_ % p_) / static_cast<double>(p_);
        const auto d_lo = static_cast<std::int64_t>(std::ceil(frac - half_width_));
        const auto d_hi = static_cast<std::int64_t>(std::floor(frac + half_width_));
        phases_[r].first_tap = static_cast<std::int64_t>(whole) + d_lo;
        phases_[r].count = static_cast<std::size_t>(std::max<std::int64_t>(d_hi - d_lo + 1, 0));
        phases_[r].weight_index = weights_.size();
        for (std::int64_t d = d_lo; d <= d_hi; ++d) {
            weights_.push_back(tap_weight((static_cast<double>(d) - frac) * cutoff_, cutoff_));
        }
    }
}

void Resampler::convert_cached(std::span<const float> in, std::vector<float>& out) {
    // Stereo pairs as f64 once, instead of a conversion per tap.
    // resize grows the buffer geometrically, so a longer sample rarely needs fresh memory.
    wide_.resize(in.size());
    std::copy(in.begin(), in.end(), wide_.begin());
    const double* src = wide_.data();
    const auto n = static_cast<std::int64_t>(in.size() / 2);
    const std::size_t out_frames = out.size() / 2;
    std::int64_t period_start = 0;
    std::uint64_t r = 0;
    for (std::size_t j = 0; j < out_frames; ++j) {
        const Phase& ph = phases_[r];
        std::int64_t lo = period_start + ph.first_tap;
        std::int64_t end = lo + static_cast<std::int64_t>(ph.count);  // one past the last tap
        const double* w = weights_.data() + ph.weight_index;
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
        if (++r == p_) {
            r = 0;
            period_start += static_cast<std::int64_t>(q_);
        }
    }
}

std::vector<float> resample_stereo(std::span<const float> frames, std::uint32_t rate_in,
                                   std::uint32_t rate_out, std::size_t max_cached_weights) {
    return Resampler(rate_in, rate_out, max_cached_weights).convert(frames);
}
