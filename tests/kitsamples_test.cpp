// The embedded kit: the exact file form the loader expects, names that match the kit table,
// and acoustic facts that make each sample sound like its drum. The samples are decoded here
// with a reader of our own, so these checks do not depend on the kit loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "audio/kitdata.h"
#include "model/model.h"

namespace {

constexpr double RATE = 48000.0;

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string text_at(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

constexpr std::size_t HEADER_SIZE = 12 + 8 + 28 + 8 + 16 + 8;  // RIFF, JUNK, fmt, data header

struct Decoded {
    std::vector<double> l, r;
};

// Signed little-endian 24-bit stereo frames after the fixed header.
Decoded decode(std::span<const std::uint8_t> wav) {
    Decoded d;
    for (std::size_t at = HEADER_SIZE; at + 6 <= wav.size(); at += 6)
        for (int ch = 0; ch < 2; ++ch) {
            const std::size_t p = at + 3 * static_cast<std::size_t>(ch);
            std::int32_t v = wav[p] | (wav[p + 1] << 8) | (wav[p + 2] << 16);
            if (v & 0x800000) v -= 0x1000000;
            (ch == 0 ? d.l : d.r).push_back(v / 8388608.0);
        }
    return d;
}

double peak_of(const Decoded& d) {
    double p = 0.0;
    for (std::size_t i = 0; i < d.l.size(); ++i)
        p = std::max({p, std::abs(d.l[i]), std::abs(d.r[i])});
    return p;
}

double db(double x) {
    return 20.0 * std::log10(x);
}

// First frame louder than 2 % of the peak: where the loader's silence trim finds the hit.
std::size_t onset_of(const Decoded& d) {
    const double threshold = 0.02 * peak_of(d);
    for (std::size_t i = 0; i < d.l.size(); ++i)
        if (std::max(std::abs(d.l[i]), std::abs(d.r[i])) > threshold) return i;
    return d.l.size();
}

// Seconds from the peak until the sound stays below -60 dB of it.
double decay_seconds(const Decoded& d) {
    const double peak = peak_of(d), floor = peak * 1e-3;
    std::size_t peak_at = 0, last = 0;
    for (std::size_t i = 0; i < d.l.size(); ++i) {
        const double m = std::max(std::abs(d.l[i]), std::abs(d.r[i]));
        if (m == peak && peak_at == 0) peak_at = i;
        if (m > floor) last = i;
    }
    return static_cast<double>(last - peak_at) / RATE;
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power spectrum of both channels, averaged over Hann-windowed blocks of 4096 frames.
std::vector<double> power_spectrum(const Decoded& d) {
    constexpr std::size_t N = 4096;
    std::vector<double> power(N / 2, 0.0);
    for (const auto* ch : {&d.l, &d.r})
        for (std::size_t start = 0; start < ch->size(); start += N / 2) {
            std::vector<std::complex<double>> a(N);
            for (std::size_t i = 0; i < N && start + i < ch->size(); ++i)
                a[i] = (*ch)[start + i] *
                       (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / N));
            fft(a);
            for (std::size_t k = 0; k < N / 2; ++k) power[k] += std::norm(a[k]);
        }
    return power;
}

// Energy of a power spectrum from `lo_hz` up to `hi_hz`.
double energy_between(const std::vector<double>& power, double lo_hz, double hi_hz) {
    const double bin_hz = RATE / (2.0 * static_cast<double>(power.size()));
    double e = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double f = static_cast<double>(k) * bin_hz;
        if (f >= lo_hz && f < hi_hz) e += power[k];
    }
    return e;
}

double centroid_of(const std::vector<double>& power) {
    double num = 0.0, den = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        num += power[k] * static_cast<double>(k) * RATE / (2.0 * static_cast<double>(power.size()));
        den += power[k];
    }
    return num / den;
}

// Energy in third-octave bands from 40 Hz to 20 kHz, in dB: the sample's spectral outline.
std::vector<double> band_levels(const std::vector<double>& power) {
    std::vector<double> bands;
    for (double lo = 40.0; lo < 20000.0; lo *= std::cbrt(2.0))
        bands.push_back(10.0 * std::log10(1e-30 + energy_between(power, lo, lo * std::cbrt(2.0))));
    return bands;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// Brightness of the hit as analysis tools report it: the magnitude-weighted spectral centroid
// of the mono sum in 2048-frame Hann windows every 512 frames that lie inside the 100 ms
// after the onset, averaged over the windows. It weighs the whole spread of the hit, so a
// dull body or a hissy top shows up plainly.
double hit_centroid(const Decoded& d, std::size_t onset) {
    constexpr std::size_t N = 2048, HOP = 512;
    const std::size_t end = onset + static_cast<std::size_t>(0.1 * RATE);
    double sum = 0.0;
    int windows = 0;
    for (std::size_t start = onset; start + N <= end; start += HOP) {
        std::vector<std::complex<double>> a(N);
        for (std::size_t i = 0; i < N && start + i < d.l.size(); ++i)
            a[i] = 0.5 * (d.l[start + i] + d.r[start + i]) *
                   (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / N));
        fft(a);
        double num = 0.0, den = 0.0;
        for (std::size_t k = 1; k < N / 2; ++k) {
            num += std::abs(a[k]) * static_cast<double>(k) * RATE / N;
            den += std::abs(a[k]);
        }
        if (den > 0.0) sum += num / den, ++windows;
    }
    return sum / windows;
}

// The strongest spectral peak from 30 to 400 Hz in `seconds` from `from_s` after the onset
// (Hann window, zero-padded to a resolution of 1.5 Hz): the drum's pitch at that time.
double pitch_at(const Decoded& d, std::size_t onset, double from_s, double seconds) {
    constexpr std::size_t N = 32768;
    const std::size_t from = onset + static_cast<std::size_t>(from_s * RATE);
    const std::size_t len = static_cast<std::size_t>(seconds * RATE);
    std::vector<std::complex<double>> a(N);
    for (std::size_t i = 0; i < len && from + i < d.l.size(); ++i)
        a[i] = 0.5 * (d.l[from + i] + d.r[from + i]) *
               (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                     static_cast<double>(len)));
    fft(a);
    const double bin = RATE / N;
    std::size_t best = static_cast<std::size_t>(30.0 / bin);
    for (std::size_t k = best; k < 400.0 / bin; ++k)
        if (std::norm(a[k]) > std::norm(a[best])) best = k;
    return static_cast<double>(best) * bin;
}

// How steady the strongest narrow lines of a ringing sound are. In Hann windows of 8192 frames
// (5.9 Hz bins) every 4096 frames, from 50 to 600 ms after the onset, take the eight most
// prominent peaks from 2 to 16 kHz (a bin's power against the median of the 129 bins around
// it), and count those found again within two bins in the next window: the share returned.
// Partials that hold their pitch come back window after window; partials whose pitch moves,
// like noise, come back only by chance.
double steady_line_share(const Decoded& d, std::size_t onset) {
    constexpr std::size_t N = 8192, HOP = N / 2, TOP = 8, SIDE = 64;
    const double bin_hz = RATE / N;
    const auto lo = static_cast<std::size_t>(2000.0 / bin_hz);
    const auto hi = static_cast<std::size_t>(16000.0 / bin_hz);
    const std::size_t end = std::min(d.l.size(), onset + static_cast<std::size_t>(0.6 * RATE));
    std::vector<std::vector<std::size_t>> windows;
    for (std::size_t start = onset + static_cast<std::size_t>(0.05 * RATE); start + N <= end;
         start += HOP) {
        std::vector<double> power(N / 2, 0.0);
        for (const auto* ch : {&d.l, &d.r}) {
            std::vector<std::complex<double>> a(N);
            for (std::size_t i = 0; i < N; ++i)
                a[i] = (*ch)[start + i] *
                       (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / N));
            fft(a);
            for (std::size_t k = 0; k < N / 2; ++k) power[k] += std::norm(a[k]);
        }
        std::vector<std::pair<double, std::size_t>> peaks;
        for (std::size_t k = lo; k < hi; ++k) {
            if (!(power[k] > power[k - 1] && power[k] >= power[k + 1])) continue;
            std::vector<double> around(power.begin() + static_cast<std::ptrdiff_t>(k - SIDE),
                                       power.begin() + static_cast<std::ptrdiff_t>(k + SIDE + 1));
            std::nth_element(around.begin(), around.begin() + SIDE, around.end());
            peaks.emplace_back(power[k] / around[SIDE], k);
        }
        std::partial_sort(peaks.begin(), peaks.begin() + TOP, peaks.end(), std::greater<>());
        std::vector<std::size_t> bins;
        for (std::size_t i = 0; i < TOP; ++i) bins.push_back(peaks[i].second);
        windows.push_back(bins);
    }
    EXPECT_GE(windows.size(), 3u) << "too short to judge its ring";
    std::size_t found_again = 0, all = 0;
    for (std::size_t w = 0; w + 1 < windows.size(); ++w)
        for (std::size_t k : windows[w]) {
            ++all;
            for (std::size_t next : windows[w + 1])
                if (std::max(k, next) - std::min(k, next) <= 2) {
                    ++found_again;
                    break;
                }
        }
    return all > 0 ? static_cast<double>(found_again) / static_cast<double>(all) : 1.0;
}

// How far below its peak a file lets the drum ring before its end fade has silenced it, in
// dB. t30 is the time from the peak until the sound stays below -30 dB of it; at the same
// rate the drum falls 30 dB more in every further t30, so the rest of the file after that
// point, as a share of t30, gives the depth the file reaches: 30 x (1 + share). A file whose
// end fade starts while the drum is still loud ends early and shows a shallow depth: a fade
// that starts 20 dB down reads about 35 to 40 dB. It is an estimate; a drum whose decay slows
// after the hit reads somewhat deeper than it rings.
double ring_depth_db(const Decoded& d) {
    const double peak = peak_of(d), level = peak * std::pow(10.0, -30.0 / 20.0);
    std::size_t peak_at = 0, last = 0;
    for (std::size_t i = 0; i < d.l.size(); ++i) {
        const double m = std::max(std::abs(d.l[i]), std::abs(d.r[i]));
        if (m == peak && peak_at == 0) peak_at = i;
        if (m > level) last = i;
    }
    return 30.0 *
           (1.0 + static_cast<double>(d.l.size() - last) / static_cast<double>(last - peak_at));
}

// The loudest frame of the file's last 20 ms, in dB below its peak.
double end_db(const Decoded& d) {
    double m = 0.0;
    for (std::size_t i = d.l.size() - static_cast<std::size_t>(0.02 * RATE); i < d.l.size(); ++i)
        m = std::max({m, std::abs(d.l[i]), std::abs(d.r[i])});
    return db(m / peak_of(d));
}

struct Figures {
    Decoded pcm;
    double peak_db, centroid, decay;
    std::size_t onset;
    std::vector<double> bands;
    double hit_centroid, pitch, glide, ring_depth, end_db;
};

// Decoded once for the whole suite: the kit is a few seconds of audio per sample.
const std::map<std::string, Figures>& kit() {
    static const std::map<std::string, Figures> figures = [] {
        std::map<std::string, Figures> m;
        for (const KitSample& s : KIT_SAMPLES) {
            Figures f;
            f.pcm = decode(s.wav);
            const auto power = power_spectrum(f.pcm);
            f.peak_db = db(peak_of(f.pcm));
            f.centroid = centroid_of(power);
            f.decay = decay_seconds(f.pcm);
            f.onset = onset_of(f.pcm);
            f.bands = band_levels(power);
            f.hit_centroid = hit_centroid(f.pcm, f.onset);
            f.pitch = pitch_at(f.pcm, f.onset, 0.02, 0.2);
            // How far the pitch falls after the hit: just after it against half a second on.
            f.glide =
                pitch_at(f.pcm, f.onset, 0.01, 0.05) / pitch_at(f.pcm, f.onset, 0.3, 0.4) - 1.0;
            f.ring_depth = ring_depth_db(f.pcm);
            f.end_db = end_db(f.pcm);
            m.emplace(std::string(s.name), std::move(f));
        }
        return m;
    }();
    return figures;
}

// The sample names of one kit track (by id), or of one of its sounds (by label).
std::vector<std::string> samples_of(std::string_view track_id, std::string_view label = {}) {
    std::vector<std::string> names;
    for (const KitTrack& t : KIT_TRACKS) {
        if (t.id != track_id) continue;
        for (const SoundChoice& c : t.sounds) {
            if (!label.empty() && c.label != label) continue;
            for (std::string_view n : c.samples)
                if (std::find(names.begin(), names.end(), n) == names.end()) names.emplace_back(n);
        }
    }
    return names;
}

std::vector<std::string> samples_of_tracks(std::initializer_list<std::string_view> ids) {
    std::vector<std::string> names;
    for (std::string_view id : ids)
        for (const std::string& n : samples_of(id)) names.push_back(n);
    return names;
}

double extreme(const std::vector<std::string>& names, double Figures::*field, bool highest) {
    double v = highest ? -1e300 : 1e300;
    for (const std::string& n : names)
        v = highest ? std::max(v, kit().at(n).*field) : std::min(v, kit().at(n).*field);
    return v;
}

TEST(KitSamples, EveryFileHasTheExactForm) {
    for (const KitSample& s : KIT_SAMPLES) {
        SCOPED_TRACE(std::string(s.name));
        const auto b = s.wav;
        ASSERT_GT(b.size(), HEADER_SIZE);
        EXPECT_EQ(text_at(b, 0, 4), "RIFF");
        EXPECT_EQ(u32_at(b, 4), b.size() - 8);
        EXPECT_EQ(text_at(b, 8, 4), "WAVE");
        EXPECT_EQ(text_at(b, 12, 4), "JUNK");
        EXPECT_EQ(u32_at(b, 16), 28u);
        EXPECT_EQ(text_at(b, 48, 4), "fmt ");
        EXPECT_EQ(u32_at(b, 52), 16u);
        EXPECT_EQ(u16_at(b, 56), 1);        // PCM
        EXPECT_EQ(u16_at(b, 58), 2);        // channels
        EXPECT_EQ(u32_at(b, 60), 48000u);   // rate
        EXPECT_EQ(u32_at(b, 64), 288000u);  // bytes per second
        EXPECT_EQ(u16_at(b, 68), 6);        // bytes per frame
        EXPECT_EQ(u16_at(b, 70), 24);       // bits
        EXPECT_EQ(text_at(b, 72, 4), "data");
        EXPECT_EQ(u32_at(b, 76), b.size() - HEADER_SIZE);
        EXPECT_EQ((b.size() - HEADER_SIZE) % 6, 0u);
    }
}

// kitsynth writes each sample's name into its JUNK chunk: proof that the table entry and
// the embedded file belong together.
TEST(KitSamples, EachEntryHoldsItsOwnFile) {
    for (const KitSample& s : KIT_SAMPLES) {
        std::string junk = text_at(s.wav, 20, 28);
        junk.resize(junk.find('\0') == std::string::npos ? junk.size() : junk.find('\0'));
        EXPECT_EQ(junk, s.name);
    }
}

TEST(KitSamples, NamesAreSortedAndAreExactlyTheKitTablesSamples) {
    for (std::size_t i = 1; i < KIT_SAMPLES.size(); ++i)
        EXPECT_LT(KIT_SAMPLES[i - 1].name, KIT_SAMPLES[i].name);
    std::set<std::string_view> from_tracks;
    for (const KitTrack& t : KIT_TRACKS)
        for (const SoundChoice& c : t.sounds)
            from_tracks.insert(c.samples.begin(), c.samples.end());
    std::set<std::string_view> embedded;
    for (const KitSample& s : KIT_SAMPLES) embedded.insert(s.name);
    EXPECT_EQ(from_tracks, embedded);
    EXPECT_EQ(embedded.size(), KIT_SAMPLE_COUNT);
}

TEST(KitSamples, PeaksLeaveHeadroomAndNothingIsInaudible) {
    double loudest = -1e9;
    for (const auto& [name, f] : kit()) {
        EXPECT_LT(f.peak_db, -3.0) << name;
        EXPECT_GT(f.peak_db, -30.0) << name;
        loudest = std::max(loudest, f.peak_db);
    }
    EXPECT_NEAR(loudest, -6.0, 1.0);
}

TEST(KitSamples, QuietBeforeTheHitSilentAtTheEndAndNoOffset) {
    const std::size_t quiet = static_cast<std::size_t>(0.002 * RATE);
    for (const auto& [name, f] : kit()) {
        SCOPED_TRACE(name);
        // A few milliseconds of quiet, so the loader's trim has something to cut.
        EXPECT_GE(f.onset, quiet);
        EXPECT_LT(f.onset, static_cast<std::size_t>(0.02 * RATE));
        for (std::size_t i = 0; i < quiet; ++i)
            ASSERT_LT(std::max(std::abs(f.pcm.l[i]), std::abs(f.pcm.r[i])), 1e-5);
        EXPECT_EQ(f.pcm.l.back(), 0.0);
        EXPECT_EQ(f.pcm.r.back(), 0.0);
        // Decays to silence inside the file.
        EXPECT_LT(f.decay, static_cast<double>(f.pcm.l.size()) / RATE);
        double sum_l = 0.0, sum_r = 0.0;
        for (std::size_t i = 0; i < f.pcm.l.size(); ++i) sum_l += f.pcm.l[i], sum_r += f.pcm.r[i];
        EXPECT_LT(std::abs(sum_l) / static_cast<double>(f.pcm.l.size()), 1e-4);
        EXPECT_LT(std::abs(sum_r) / static_cast<double>(f.pcm.r.size()), 1e-4);
    }
}

TEST(KitSamples, BrightnessRisesFromKickToTomsToSnaresToHats) {
    const auto kicks = samples_of("kick");
    const auto toms = samples_of_tracks({"tom", "floor_tom"});
    const auto snares = samples_of_tracks({"snare", "snare_roll"});
    const auto hats = samples_of_tracks({"hat_closed", "hat_open", "hat_foot"});
    EXPECT_LT(extreme(kicks, &Figures::centroid, true), extreme(toms, &Figures::centroid, false));
    EXPECT_LT(extreme(toms, &Figures::centroid, true), extreme(snares, &Figures::centroid, false));
    EXPECT_LT(extreme(snares, &Figures::centroid, true), extreme(hats, &Figures::centroid, false));
}

// "High", "Med" and "Low" mean what they say, for the kick and both kinds of tom.
TEST(KitSamples, HighMedLowSoundsFallInPitch) {
    for (std::string_view track : {"kick", "tom", "floor_tom"}) {
        SCOPED_TRACE(std::string(track));
        const double high = extreme(samples_of(track, "High"), &Figures::centroid, false);
        const double med_hi = extreme(samples_of(track, "Med"), &Figures::centroid, true);
        const double med_lo = extreme(samples_of(track, "Med"), &Figures::centroid, false);
        const double low = extreme(samples_of(track, "Low"), &Figures::centroid, true);
        EXPECT_GT(high, med_hi);
        EXPECT_GT(med_lo, low);
    }
}

TEST(KitSamples, ClosedHatsAreShortestOpenHatsLongerTheCrashLongest) {
    const auto closed = samples_of("hat_closed", "Closed");
    const auto open = samples_of("hat_open", "Open");
    const auto all_the_way = samples_of("hat_open", "All the way");
    const auto crash = samples_of("crash");
    EXPECT_LT(extreme(closed, &Figures::decay, true), 0.5);
    EXPECT_LT(extreme(closed, &Figures::decay, true), extreme(open, &Figures::decay, false));
    EXPECT_LT(extreme(open, &Figures::decay, true), extreme(all_the_way, &Figures::decay, false));
    EXPECT_LT(extreme(all_the_way, &Figures::decay, true), extreme(crash, &Figures::decay, false));
    EXPECT_GT(extreme(crash, &Figures::decay, false), 2.0);
    EXPECT_GT(extreme(samples_of("ride"), &Figures::decay, false), 2.0);
}

TEST(KitSamples, RollStrokesAreLighterThanSnareHits) {
    const auto rolls = samples_of("snare_roll");
    const auto snares = samples_of("snare");
    EXPECT_LT(extreme(rolls, &Figures::peak_db, true) + 4.0,
              extreme(snares, &Figures::peak_db, false));
}

// Kick and snare sit in the middle; hats and cymbals are heard by two microphones that never
// get the same signal.
TEST(KitSamples, KickAndSnareAreCentredCymbalsAreTrueStereo) {
    auto balance_and_correlation = [](const Figures& f) {
        double ll = 0.0, rr = 0.0;
        for (std::size_t i = 0; i < f.pcm.l.size(); ++i)
            ll += f.pcm.l[i] * f.pcm.l[i], rr += f.pcm.r[i] * f.pcm.r[i];
        return std::pair{10.0 * std::log10(ll / rr), correlation(f.pcm.l, f.pcm.r)};
    };
    for (const auto& name : samples_of_tracks({"kick", "snare", "snare_roll"})) {
        const auto [balance, r] = balance_and_correlation(kit().at(name));
        EXPECT_LT(std::abs(balance), 0.5) << name;
        EXPECT_GT(r, 0.9) << name;
    }
    for (const auto& name : samples_of_tracks({"hat_closed", "hat_open", "ride", "crash"})) {
        const auto [balance, r] = balance_and_correlation(kit().at(name));
        EXPECT_LT(std::abs(balance), 6.0) << name;
        EXPECT_LT(r, 0.7) << name;
    }
}

// Round-robin siblings are the same drum played again: clearly not the same file, but with
// the same spectral outline and a similar brightness.
TEST(KitSamples, RoundRobinSiblingsDifferButBelongTogether) {
    int pairs = 0;
    for (const KitTrack& t : KIT_TRACKS)
        for (const SoundChoice& c : t.sounds)
            for (std::size_t i = 1; i < c.samples.size(); ++i) {
                const Figures& a = kit().at(std::string(c.samples[0]));
                const Figures& b = kit().at(std::string(c.samples[i]));
                SCOPED_TRACE(std::string(c.samples[0]) + " / " + std::string(c.samples[i]));
                EXPECT_LT(correlation(a.pcm.l, b.pcm.l), 0.98);
                EXPECT_GT(correlation(a.bands, b.bands), 0.95);
                EXPECT_LT(std::abs(std::log(a.centroid / b.centroid)), std::log(1.3));
                ++pairs;
            }
    EXPECT_GT(pairs, 15);
}

// Each family against the figures of a recorded acoustic kit (brightness of the hit: kick
// about 410 Hz, snare 3.8 kHz, toms 1.1 to 1.3 kHz, pedal hat 12 kHz, crash 4.3 kHz; decay to
// -60 dB: kick 0.43 s, snare 0.8 s, toms 1.8 to 2 s, open hats 0.8 to 1.3 s, crash 2.2 s),
// with room for tuning and for a drum machine's sound to fail: a booming kick, a hissing
// snare, muffled toms, a dull pedal hat, open hats that ring on and a hissy crash all fall
// outside.
TEST(KitSamples, EachFamilySoundsLikeAnAcousticKit) {
    struct Band {
        std::vector<std::string_view> tracks;
        double hit_lo, hit_hi;      // Hz, brightness of the hit
        double pitch_lo, pitch_hi;  // Hz; 0: not a pitched drum
        double decay_lo, decay_hi;  // s to -60 dB
        double peak_lo, peak_hi;    // dBFS
    };
    const Band bands[] = {
        {{"kick"}, 300.0, 650.0, 40.0, 70.0, 0.3, 0.7, -8.5, -6.0},
        {{"snare"}, 3000.0, 5000.0, 150.0, 260.0, 0.5, 1.1, -10.0, -8.0},
        {{"snare_roll"}, 3000.0, 6000.0, 150.0, 260.0, 0.3, 0.8, -16.0, -13.0},
        {{"tom", "floor_tom"}, 700.0, 1700.0, 70.0, 210.0, 1.4, 2.5, -9.0, -7.5},
        {{"hat_foot"}, 8000.0, 13000.0, 0.0, 0.0, 0.05, 0.3, -14.0, -12.0},
        {{"hat_closed"}, 9000.0, 12000.0, 0.0, 0.0, 0.1, 1.0, -12.0, -9.5},
        {{"hat_open"}, 8000.0, 11000.0, 0.0, 0.0, 0.7, 1.5, -12.0, -10.5},
        {{"ride"}, 4500.0, 7000.0, 0.0, 0.0, 3.5, 5.5, -12.5, -11.0},
        {{"crash"}, 3000.0, 5500.0, 0.0, 0.0, 2.0, 3.5, -12.5, -11.0},
    };
    for (const Band& b : bands)
        for (std::string_view track : b.tracks)
            for (const std::string& name : samples_of(track)) {
                SCOPED_TRACE(name);
                const Figures& f = kit().at(name);
                EXPECT_GE(f.hit_centroid, b.hit_lo);
                EXPECT_LE(f.hit_centroid, b.hit_hi);
                if (b.pitch_hi > 0.0) {
                    EXPECT_GE(f.pitch, b.pitch_lo);
                    EXPECT_LE(f.pitch, b.pitch_hi);
                }
                EXPECT_GE(f.decay, b.decay_lo);
                EXPECT_LE(f.decay, b.decay_hi);
                EXPECT_GE(f.peak_db, b.peak_lo - 0.05);
                EXPECT_LE(f.peak_db, b.peak_hi + 0.05);
            }
}

// A crash keeps its sheen above 10 kHz. Its spectrum falls gently above 5 kHz, some 6 to
// 12 dB an octave, which puts the energy from 10 to 20 kHz about 4 to 13 dB below that from
// 3 to 8 kHz; partials that stop short of 10 kHz leave it some 20 dB down, a dull crash.
TEST(KitSamples, CrashKeepsItsAirAboveTenKilohertz) {
    for (const std::string& name : samples_of("crash")) {
        const auto power = power_spectrum(kit().at(name).pcm);
        const double air_db = 10.0 * std::log10(energy_between(power, 10000.0, 20000.0) /
                                                energy_between(power, 3000.0, 8000.0));
        EXPECT_GT(air_db, -13.0) << name;
        EXPECT_LT(air_db, -4.0) << name;
    }
}

// An open hat's ring is a moving sheen: its plates keep touching and parting, and no partial
// holds its pitch long enough to be heard as a tone. A set of steady partials rings like a
// chord of little bells: most of its strongest lines are still there a window later.
TEST(KitSamples, OpenHatsRingWithoutSteadyLines) {
    for (const std::string& name : samples_of("hat_open")) {
        const Figures& f = kit().at(name);
        EXPECT_LE(steady_line_share(f.pcm, f.onset), 0.125) << name;
    }
}

// A struck tom falls only a little in pitch as the head relaxes: a wide sweep is a drum
// machine's tom.
TEST(KitSamples, TomsGlideALittle) {
    for (const auto& name : samples_of_tracks({"tom", "floor_tom"})) {
        EXPECT_GT(kit().at(name).glide, 0.03) << name;
        EXPECT_LT(kit().at(name).glide, 0.12) << name;
    }
}

// The pedal hat cuts through a mix: brighter than the closed hat's body and no quieter than
// 4 dB below it.
TEST(KitSamples, PedalHatIsACrispChick) {
    const auto foot = samples_of("hat_foot");
    const auto closed = samples_of("hat_closed", "Closed");
    EXPECT_GT(extreme(foot, &Figures::hit_centroid, false),
              extreme(closed, &Figures::hit_centroid, false));
    EXPECT_GT(extreme(foot, &Figures::peak_db, false) + 4.0,
              extreme(closed, &Figures::peak_db, true));
    EXPECT_LT(extreme(foot, &Figures::decay, true), extreme(closed, &Figures::decay, false));
}

// Every file ends as its drum dies away: the end fade starts only once the sound is about
// 50 dB down, so no tail is cut while it can still be heard, and the file's last 20 ms hold
// nothing louder than that.
TEST(KitSamples, EndFadesStartOnlyOnceTheDrumHasDiedAway) {
    for (const auto& [name, f] : kit()) {
        SCOPED_TRACE(name);
        EXPECT_LT(f.end_db, -50.0);
        EXPECT_GT(f.ring_depth, 50.0);
    }
    // Files as long as the drums ring.
    for (const auto& name : samples_of_tracks({"tom", "floor_tom"})) {
        const double seconds = static_cast<double>(kit().at(name).pcm.l.size()) / RATE;
        EXPECT_GT(seconds, 1.6) << name;
        EXPECT_LT(seconds, 2.5) << name;
    }
    for (const auto& name : samples_of("ride")) {
        const double seconds = static_cast<double>(kit().at(name).pcm.l.size()) / RATE;
        EXPECT_GT(seconds, 4.5) << name;
        EXPECT_LT(seconds, 5.2) << name;
    }
}

}  // namespace
