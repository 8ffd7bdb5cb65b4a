// Sample-rate conversion of the kit's samples: a Blackman-windowed sinc spanning 16 zero
// crossings on each side, evaluated at every output frame's position.
// Threads: pure functions, run on the kit-loading thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Above this many cached filter weights (8 MB) the filter is evaluated tap by tap instead.
inline constexpr std::size_t RESAMPLE_CACHE_LIMIT = std::size_t{1} << 20;

// Converts interleaved stereo frames from `rate_in` to `rate_out` (both above 0; otherwise
// the result is empty). The result has round(frames x rate_out / rate_in) frames. Output
// frame j sits at input position t = j x rate_in / rate_out and sums the taps
// ceil(t - w) .. floor(t + w) that lie inside the input, w = 16 / cutoff, without
// normalising the weights. When the rates are a ratio p / q in lowest terms, output frames
// j and j + p share their fractional position, so the p sets of weights are computed once
// (when they fit in `max_cached_weights`); the sums are the same as tap by tap.
std::vector<float> resample_stereo(std::span<const float> frames, std::uint32_t rate_in,
                                   std::uint32_t rate_out,
                                   std::size_t max_cached_weights = RESAMPLE_CACHE_LIMIT);
