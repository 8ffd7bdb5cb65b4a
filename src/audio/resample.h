// Sample-rate conversion of the kit's samples: a Blackman-windowed sinc spanning 16 zero
// crossings on each side, evaluated at every output frame's position.
// Threads: a Resampler belongs to one thread (the kit-loading thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Above this many cached filter weights (16 MB, each kept twice) the filter is evaluated tap
// by tap instead.
inline constexpr std::size_t RESAMPLE_CACHE_LIMIT = std::size_t{1} << 20;

// Converts interleaved stereo frames from `rate_in` to `rate_out` (both above 0; otherwise
// every result is empty). A result has round(frames x rate_out / rate_in) frames, halves
// away from zero. Output frame j sits at input position t = j / ratio and sums, in f64, the
// taps ceil(t - w) .. floor(t + w) that lie inside the input, w = 16 / cutoff, without
// normalising the weights.
//
// When the rates are p / q in lowest terms, output frames j and j + p share their
// fractional position, so the p sets of weights are computed once and kept for every later
// sample (when they fit in `max_cached_weights`). Each cached sum adds its products in eight
// interleaved partial sums (with AVX2 where the processor has it, the same sums in the same
// order without), so it differs from the tap-by-tap sum only by rounding, far below 1e-6. The
// input is widened to f64 as it is read, so a conversion needs no memory beside its result.
class Resampler {
  public:
    Resampler(std::uint32_t rate_in, std::uint32_t rate_out,
              std::size_t max_cached_weights = RESAMPLE_CACHE_LIMIT);

    std::vector<float> convert(std::span<const float> frames);

    std::uint32_t rate_in() const { return rate_in_; }
    std::uint32_t rate_out() const { return rate_out_; }

    // The weights of one fractional output position: taps first_tap .. first_tap + count - 1,
    // counted from the period's first input frame (m x q for output frame m x p + r).
    // Public only for the conversion loops in resample.cpp.
    struct Phase {
        std::int64_t first_tap;
        std::size_t count;
        std::size_t weight_index;
    };

  private:
    void build_phases();
    void convert_direct(std::span<const float> in, std::vector<float>& out) const;
    void convert_cached(std::span<const float> in, std::vector<float>& out);

    std::uint32_t rate_in_;
    std::uint32_t rate_out_;
    double ratio_ = 0.0;       // output rate / input rate
    double cutoff_ = 0.0;      // of the sinc, relative to the input's Nyquist frequency
    double half_width_ = 0.0;  // in input frames
    std::uint64_t p_ = 0;      // output frames per period
    std::uint64_t q_ = 0;      // input frames per period
    bool cache_fits_ = false;
    std::vector<Phase> phases_;    // empty until a sample long enough to use them
    std::vector<double> weights_;  // each weight twice in a row: for left and right
};

// One conversion with a fresh Resampler.
std::vector<float> resample_stereo(std::span<const float> frames, std::uint32_t rate_in,
                                   std::uint32_t rate_out,
                                   std::size_t max_cached_weights = RESAMPLE_CACHE_LIMIT);
