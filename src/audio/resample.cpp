// Windowed-sinc sample-rate conversion. Threads: one Resampler per thread.
// Built with -ffp-contract=off so that no multiply-add is fused: the cached sum then rounds
// the same way on every machine, with or without AVX2.
#include "audio/resample.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <numeric>
#include <stdexcept>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PULSEWICK_RESAMPLE_AVX2 1
#include <immintrin.h>
#endif

namespace {

// The cached sum of one output frame: weights (each given twice, for the left and the right
// value) times interleaved stereo input, `n` doubles of each. Sixteen independent partial
// sums, lane k taking the products k, k + 16, k + 32, ..., let the machine add in parallel
// instead of waiting for each addition; the last block adds 0 in the lanes past the end. The
// even lanes hold the left channel, the odd ones the right, and each channel's eight lanes
// are added pairwise at the end. Both versions below compute exactly this, in this order, so
// every machine gives the same result.
constexpr std::size_t LANES = 16;

#if defined(__GNUC__) || defined(__clang__)
// Two lanes in one value; the compiler maps it to the machine's vector registers (SSE2, NEON)
// or to two plain doubles.
using LanePair = double __attribute__((vector_size(16)));

inline LanePair product_pair(const double* w, const float* x, std::size_t at, std::size_t n) {
    LanePair a = {at < n ? w[at] : 0.0, at + 1 < n ? w[at + 1] : 0.0};
    LanePair b = {at < n ? double{x[at]} : 0.0, at + 1 < n ? double{x[at + 1]} : 0.0};
    return a * b;
}

[[gnu::always_inline]] inline void stereo_sum_portable(const double* w, const float* x,
                                                       std::size_t n, double& left, double& right) {
    // Pair j holds lanes 2j and 2j + 1.
    LanePair p[LANES / 2] = {};
    std::size_t i = 0;
    for (; i + LANES <= n; i += LANES) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < LANES / 2; ++j) {
            LanePair a;
            std::memcpy(&a, w + i + 2 * j, sizeof a);
            const LanePair b = {x[i + 2 * j], x[i + 2 * j + 1]};
            p[j] += a * b;
        }
    }
    if (i < n) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < LANES / 2; ++j)
            p[j] += product_pair(w + i, x + i, 2 * j, n - i);
    }
    const LanePair sum = ((p[0] + p[4]) + (p[2] + p[6])) + ((p[1] + p[5]) + (p[3] + p[7]));
    left = sum[0];
    right = sum[1];
}
#else
inline void stereo_sum_portable(const double* w, const float* x, std::size_t n, double& left,
                                double& right) {
    double lane[LANES] = {};
    std::size_t i = 0;
    for (; i + LANES <= n; i += LANES) {
        for (std::size_t k = 0; k < LANES; ++k) lane[k] += w[i + k] * double{x[i + k]};
    }
    if (i < n) {
        for (std::size_t k = 0; k < LANES; ++k)
            lane[k] += i + k < n ? w[i + k] * double{x[i + k]} : 0.0;
    }
    double sum[2];
    for (std::size_t c = 0; c < 2; ++c) {
        const double* a = lane + c;
        sum[c] = ((a[0] + a[8]) + (a[4] + a[12])) + ((a[2] + a[10]) + (a[6] + a[14]));
    }
    left = sum[0];
    right = sum[1];
}
#endif

#ifdef PULSEWICK_RESAMPLE_AVX2
// w[k] x x[k] for k = at .. at + 3, 0 for k at or past `end`, which is not read.
inline __attribute__((target("avx2"))) __m256d masked_product(const double* w, const float* x,
                                                              int at, int end) {
    const __m128i lanes = _mm_set_epi32(at + 3, at + 2, at + 1, at);
    const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(end), lanes);
    return _mm256_mul_pd(_mm256_maskload_pd(w + at, _mm256_cvtepi32_epi64(mask)),
                         _mm256_cvtps_pd(_mm_maskload_ps(x + at, mask)));
}

// Four input values widened to f64.
inline __attribute__((target("avx2"))) __m256d wide4(const float* x) {
    return _mm256_cvtps_pd(_mm_loadu_ps(x));
}

inline __attribute__((target("avx2"))) void stereo_sum_avx2(const double* w, const float* x,
                                                            std::size_t n, double& left,
                                                            double& right) {
    // Four registers of four lanes each: lanes 0-3, 4-7, 8-11, 12-15.
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
    std::size_t i = 0;
    for (; i + LANES <= n; i += LANES) {
        a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_loadu_pd(w + i), wide4(x + i)));
        a1 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_loadu_pd(w + i + 4), wide4(x + i + 4)));
        a2 = _mm256_add_pd(a2, _mm256_mul_pd(_mm256_loadu_pd(w + i + 8), wide4(x + i + 8)));
        a3 = _mm256_add_pd(a3, _mm256_mul_pd(_mm256_loadu_pd(w + i + 12), wide4(x + i + 12)));
    }
    if (i < n) {
        // The lanes past the end read nothing and add 0 x 0.
        const int end = static_cast<int>(n - i);  // below 16
        a0 = _mm256_add_pd(a0, masked_product(w + i, x + i, 0, end));
        a1 = _mm256_add_pd(a1, masked_product(w + i, x + i, 4, end));
        a2 = _mm256_add_pd(a2, masked_product(w + i, x + i, 8, end));
        a3 = _mm256_add_pd(a3, masked_product(w + i, x + i, 12, end));
    }
    // ((l0 + l8) + (l4 + l12)) + ((l2 + l10) + (l6 + l14)) for the left, odd lanes the right.
    const __m256d t = _mm256_add_pd(_mm256_add_pd(a0, a2), _mm256_add_pd(a1, a3));
    const __m128d both = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
    left = _mm_cvtsd_f64(both);
    right = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
}
#endif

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

// One conversion with cached weights: `src` holds the input's n interleaved stereo frames,
// `out` gets out_frames frames.
struct CachedRun {
    const Resampler::Phase* phases;
    std::uint64_t p;
    std::uint64_t q;
    const double* weights;
    const float* src;
    std::int64_t n;
    float* out;
    std::size_t out_frames;
};

// The loop over the output frames, compiled once per way of summing with the sum inlined
// (flatten: the AVX2 sum can only be inlined into a function built for AVX2).
template <auto Sum>
inline void run_cached(const CachedRun& run) {
    std::int64_t period_start = 0;
    std::uint64_t r = 0;
    for (std::size_t j = 0; j < run.out_frames; ++j) {
        const Resampler::Phase& ph = run.phases[r];
        std::int64_t lo = period_start + ph.first_tap;
        std::int64_t end = lo + static_cast<std::int64_t>(ph.count);  // one past the last tap
        const double* w = run.weights + ph.weight_index;
        if (lo < 0) {
            w -= 2 * lo;
            lo = 0;
        }
        end = std::min(end, run.n);
        double left = 0.0;
        double right = 0.0;
        if (end > lo)
            Sum(w, run.src + 2 * lo, static_cast<std::size_t>(2 * (end - lo)), left, right);
        run.out[2 * j] = to_finite_f32(left);
        run.out[2 * j + 1] = to_finite_f32(right);
        if (++r == run.p) {
            r = 0;
            period_start += static_cast<std::int64_t>(run.q);
        }
    }
}

__attribute__((flatten)) void run_cached_portable(const CachedRun& run) {
    run_cached<stereo_sum_portable>(run);
}

#ifdef PULSEWICK_RESAMPLE_AVX2
__attribute__((target("avx2"), flatten)) void run_cached_avx2(const CachedRun& run) {
    run_cached<stereo_sum_avx2>(run);
}
#endif

using CachedLoop = void (*)(const CachedRun&);

// AVX2 where the processor has it, else the portable loop; the results are the same. The
// environment variable PULSEWICK_NO_AVX2 (any value) picks the portable loop, so that its
// tests can run on any machine.
CachedLoop pick_cached_loop() {
#ifdef PULSEWICK_RESAMPLE_AVX2
    if (__builtin_cpu_supports("avx2") && !std::getenv("PULSEWICK_NO_AVX2")) return run_cached_avx2;
#endif
    return run_cached_portable;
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
    weights_.reserve(2 * p_ * (static_cast<std::size_t>(2.0 * half_width_) + 2));
    for (std::uint64_t r = 0; r < p_; ++r) {
        const std::uint64_t whole = r * q_ / p_;
        const double frac = static_cast<double>(r * q_ % p_) / static_cast<double>(p_);
        const auto d_lo = static_cast<std::int64_t>(std::ceil(frac - half_width_));
        const auto d_hi = static_cast<std::int64_t>(std::floor(frac + half_width_));
        phases_[r].first_tap = static_cast<std::int64_t>(whole) + d_lo;
        phases_[r].count = static_cast<std::size_t>(std::max<std::int64_t>(d_hi - d_lo + 1, 0));
        phases_[r].weight_index = weights_.size();
        for (std::int64_t d = d_lo; d <= d_hi; ++d) {
            const double w = tap_weight((static_cast<double>(d) - frac) * cutoff_, cutoff_);
            weights_.push_back(w);  // for the left value
            weights_.push_back(w);  // for the right value
        }
    }
}

void Resampler::convert_cached(std::span<const float> in, std::vector<float>& out) {
    static const CachedLoop loop = pick_cached_loop();
    loop({phases_.data(), p_, q_, weights_.data(), in.data(),
          static_cast<std::int64_t>(in.size() / 2), out.data(), out.size() / 2});
}

std::vector<float> resample_stereo(std::span<const float> frames, std::uint32_t rate_in,
                                   std::uint32_t rate_out, std::size_t max_cached_weights) {
    return Resampler(rate_in, rate_out, max_cached_weights).convert(frames);
}
