// kitsynth: synthesizes Pulsewick's built-in drum kit at build time.
//
//   kitsynth OUT_DIR            writes OUT_DIR/<sample name>.wav for the 45 samples and
//                               OUT_DIR/kit_samples.S, which embeds them with .incbin
//   kitsynth --report OUT_DIR   the same, then prints per sample its level, brightness (over
//                               the file and over the hit's first 100 ms), pitch and glide,
//                               decay, the level where the end fade starts and stereo figures
//
// Each file is PCM, 2 channels, 48000 Hz, 24 bits, with the chunks "JUNK" (28 bytes, holding
// the sample's name), "fmt " and "data" in that order. The output is deterministic: the same
// source gives the same kit, so this program, not a folder of recordings, is the kit's source.
// A file lasts as long as its drum rings: it is cut where the sound has fallen for good below
// -60 dB of its peak, after an end fade from -50 dB.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kitsynth_drums.h"
#include "kitsynth_report.h"

namespace kitsynth {
namespace {

// How a rendered hit becomes a finished sample.
struct Finish {
    double peak_db;  // loudest point of the file, dBFS
    double room;     // send into the room
    double pan;      // -1 left .. +1 right, seen from the drummer's stool
};

struct Entry {
    std::string_view name;
    std::function<Sound()> render;
    Finish finish;
};

// Round-robin siblings: the same drum hit again, a little differently. Small changes of
// tuning, decay, level and noise keep repeated hits from sounding like a machine gun.
struct Variant {
    double pitch, time, level_db;
    std::uint64_t seed;
};
constexpr Variant RR[4] = {
    {1.0, 1.0, 0.0, 11}, {0.992, 1.08, -0.6, 23}, {1.007, 0.93, -0.3, 37}, {0.996, 1.04, -0.9, 41}};

constexpr double PRE_ROLL_SECONDS = 0.0045;  // quiet before the hit, as in a recording

// A file ends as the drum dies away: the end fade starts once the sound has fallen for good
// below FADE_START_DB of its peak and ends where it falls below END_DB (but lasts at least
// MIN_FADE_SECONDS), so no tail is cut while it can still be heard.
constexpr double FADE_START_DB = -50.0;
constexpr double END_DB = -60.0;
constexpr double MIN_FADE_SECONDS = 0.02;

Entry kick_entry(std::string_view name, Kick k, const Variant& v, double peak_db) {
    k.f_end *= v.pitch;
    k.tau_body *= v.time;
    k.click /= v.time;  // a hit that rings longer landed a little softer
    k.seed = v.seed;
    return {name, [k] { return kick(k); }, {peak_db + v.level_db, 0.07, 0.0}};
}

Entry snare_entry(std::string_view name, Snare s, const Variant& v, double peak_db, double room) {
    s.f0 *= v.pitch;
    s.tau_tone *= v.time;
    s.tau_wires *= v.time;
    s.wire_hp *= v.pitch;
    s.seed = v.seed;
    return {name, [s] { return snare(s); }, {peak_db + v.level_db, room, 0.0}};
}

Entry tom_entry(std::string_view name, Tom t, const Variant& v, double pan) {
    t.f0 *= v.pitch;
    t.tau *= v.time;
    t.seed = v.seed;
    return {name, [t] { return tom(t); }, {-8.0 + v.level_db, 0.14, pan}};
}

// The same hats and cymbals struck again: the instrument stays, the stroke changes.
Entry hat_entry(std::string_view name, Hat h, const Variant& v, double peak_db) {
    h.centre *= v.pitch;
    h.top *= v.pitch;
    h.tau1 *= v.time;
    h.tau2 *= v.time;
    h.hit = v.seed;
    return {name, [h] { return hat(h); }, {peak_db + v.level_db, 0.05, -0.3}};
}

Entry cymbal_entry(std::string_view name, Cymbal c, const Variant& v, double peak_db, double pan) {
    c.bright *= v.pitch;
    c.bell *= v.time;
    c.tau_1k *= v.time;
    c.tau_wash *= v.time;
    c.hit = v.seed;
    return {name, [c] { return cymbal(c); }, {peak_db + v.level_db, 0.06, pan}};
}

// The 45 samples, sorted by name: the order of the kit table that embeds them.
std::vector<Entry> kit() {
    //                   f_end sweep tau_p  tau_b drive click knock seconds
    const Kick loud = {52.0, 1.5, 0.012, 0.07, 2.0, 0.5, 0.5, 0.9, 0};
    const Kick high = {62.0, 1.5, 0.011, 0.06, 1.6, 0.45, 0.45, 0.8, 0};
    const Kick med = {57.0, 1.5, 0.012, 0.065, 1.6, 0.45, 0.45, 0.85, 0};
    const Kick low = {46.0, 1.5, 0.014, 0.075, 1.5, 0.4, 0.4, 0.95, 0};
    //                      f0   tau   tone wires tau_w  hp    crack seconds
    const Snare sn_high = {238.0, 0.09, 0.8, 0.7, 0.12, 1800.0, 0.8, 1.1, 0};
    const Snare sn_med = {198.0, 0.1, 0.8, 0.7, 0.13, 1500.0, 0.7, 1.2, 0};
    const Snare sn_low = {168.0, 0.11, 0.85, 0.7, 0.14, 1200.0, 0.6, 1.3, 0};
    // A roll's strokes are light: little head, mostly wires, a soft tip.
    const Snare roll = {205.0, 0.06, 0.4, 0.65, 0.09, 1500.0, 0.3, 0.9, 0};
    //                  f0    bend  tau  stick seconds
    const Tom t_high = {188.0, 0.14, 0.26, 0.9, 2.8, 0};
    const Tom t_med = {152.0, 0.14, 0.27, 0.9, 2.8, 0};
    const Tom t_low = {124.0, 0.13, 0.28, 0.9, 2.9, 0};
    const Tom f_high = {105.0, 0.13, 0.29, 0.85, 3.0, 0};
    const Tom f_med = {90.0, 0.12, 0.3, 0.85, 3.0, 0};
    const Tom f_low = {78.0, 0.12, 0.31, 0.85, 3.1, 0};
    //                scale tau1  tau2  ring  hp      centre  top      noise sizzle shimmer sec
    const Hat closed = {1.55, 0.02, 0.06, 0.12, 6000.0, 9000.0, 14000.0, 0.3, 0.0, 0.0, 0.5, 7, 0};
    const Hat half = {1.5, 0.045, 0.15, 0.25, 5500.0, 8500.0, 13000.0, 0.35, 0.1, 0.15, 1.4, 7, 0};
    Hat open = {1.45, 0.12, 0.15, 0.55, 5000.0, 8000.0, 12500.0, 0.4, 0.25, 0.3, 3.0, 7, 0};
    Hat all_way = {1.35, 0.2, 0.2, 0.7, 4000.0, 7500.0, 12000.0, 0.55, 0.35, 0.4, 4.0, 7, 0};
    // Open plates keep touching and parting: every tone of their ring wanders in pitch.
    open.wander = all_way.wander = 0.02;
    open.wander_hz = all_way.wander_hz = 30.0;
    // The foot closes the plates hard: a short, bright "chick" with a sharp edge.
    const Hat foot = {1.7, 0.006, 0.022, 0.2, 7000.0, 10500.0, 16000.0, 0.3, 0.0, 0.0, 0.4, 7, 0};
    //                   parts lo     hi       centre  spread tau1k tau_max drift
    const Cymbal ride = {200, 500.0, 16000.0, 3800.0, 1.2, 0.9, 0.68, 0.0012,
                         // metal wash tau_w bloom  bright   dark    tau_b bell  bell_f ping sec
                         1.0, 0.25, 0.7, 0.004, 12000.0, 5000.0, 0.5, 0.12, 640.0, 0.4, 6.0, 3, 0};
    // The crash's partials reach far above 10 kHz, and its hit spreads into a sheen of upper
    // modes that builds up over the first few tenths of a second.
    Cymbal crash = {400,   300.0,  20000.0, 2800.0, 1.3,  0.55,  0.36, 0.002, 1.0, 0.45, 0.45,
                    0.012, 5000.0, 2500.0,  0.5,    0.04, 470.0, 0.3,  4.5,   5,   0};
    crash.air = 0.18;
    crash.air_hz = 8000.0;
    crash.air_bloom = 0.3;
    crash.tau_air = 0.4;

    std::vector<Entry> e;
    e.push_back(cymbal_entry("crash ride", crash, RR[0], -11.5, -0.35));
    e.push_back(tom_entry("floor tom hi 1", f_high, RR[0], 0.25));
    e.push_back(tom_entry("floor tom hi 2", f_high, RR[1], 0.25));
    e.push_back(tom_entry("floor tom low 1", f_low, RR[0], 0.35));
    e.push_back(tom_entry("floor tom low 2", f_low, RR[1], 0.35));
    e.push_back(tom_entry("floor tom med 1", f_med, RR[0], 0.3));
    e.push_back(tom_entry("floor tom med 2", f_med, RR[1], 0.3));
    e.push_back(hat_entry("hihat closed 1", closed, RR[0], -10.0));
    e.push_back(hat_entry("hihat closed 2", closed, RR[1], -10.0));
    e.push_back(hat_entry("hihat closed 3", closed, RR[2], -10.0));
    e.push_back(hat_entry("hihat closed 4", closed, RR[3], -10.0));
    e.push_back(hat_entry("hihat foot 1", foot, RR[0], -13.0));
    e.push_back(hat_entry("hihat foot 2", foot, RR[1], -13.0));
    e.push_back(hat_entry("hihat med 1", half, RR[0], -10.5));
    e.push_back(hat_entry("hihat med 2", half, RR[1], -10.5));
    e.push_back(hat_entry("hihat open 1", open, RR[0], -11.0));
    e.push_back(hat_entry("hihat open 2", open, RR[1], -11.0));
    e.push_back(hat_entry("hihat open all the way 1", all_way, RR[0], -11.0));
    e.push_back(hat_entry("hihat open all the way 2", all_way, RR[1], -11.0));
    e.push_back(kick_entry("kick hi 1", high, RR[0], -7.5));
    e.push_back(kick_entry("kick high 2", high, RR[1], -7.5));
    e.push_back(kick_entry("kick loud 1", loud, RR[0], -6.5));
    e.push_back(kick_entry("kick loud 2", loud, RR[2], -6.5));
    e.push_back(kick_entry("kick low 1", low, RR[0], -7.0));
    e.push_back(kick_entry("kick low 2", low, RR[1], -7.0));
    e.push_back(kick_entry("kick med 1", med, RR[0], -7.0));
    e.push_back(kick_entry("kick med 2", med, RR[1], -7.0));
    e.push_back(cymbal_entry("ride 1", ride, RR[0], -11.5, 0.35));
    e.push_back(cymbal_entry("ride 2", ride, RR[1], -11.5, 0.35));
    e.push_back(snare_entry("snare high 1", sn_high, RR[0], -9.0, 0.16));
    e.push_back(snare_entry("snare high 2", sn_high, RR[1], -9.0, 0.16));
    e.push_back(snare_entry("snare low 1", sn_low, RR[0], -9.0, 0.16));
    e.push_back(snare_entry("snare low 2", sn_low, RR[1], -9.0, 0.16));
    e.push_back(snare_entry("snare med 1", sn_med, RR[0], -9.0, 0.16));
    e.push_back(snare_entry("snare med 2", sn_med, RR[1], -9.0, 0.16));
    for (int k = 0; k < 4; ++k) {
        static constexpr std::string_view ROLL_NAMES[] = {"snare roll 1", "snare roll 2",
                                                          "snare roll 3", "snare roll 4"};
        e.push_back(snare_entry(ROLL_NAMES[k], roll, RR[k], -14.5, 0.14));
    }
    e.push_back(tom_entry("tom high 1", t_high, RR[0], -0.3));
    e.push_back(tom_entry("tom high 2", t_high, RR[1], -0.3));
    e.push_back(tom_entry("tom low 1", t_low, RR[0], 0.0));
    e.push_back(tom_entry("tom low 2", t_low, RR[1], 0.0));
    e.push_back(tom_entry("tom med 1", t_med, RR[0], -0.15));
    e.push_back(tom_entry("tom med 2", t_med, RR[1], -0.15));
    return e;
}

struct Finished {
    Sound sound;
    std::size_t fade_start = 0;  // frame where the end fade begins
    bool rang_out = true;        // false: the render ended before the drum had died away
};

// Room, pan, a gentle high-pass against any offset, the end fade, the quiet start and the
// peak level: everything that turns a dry hit into a finished file.
Finished finish(Sound dry, const Finish& f) {
    pan(dry, f.pan);
    const std::size_t n = dry.l.size();
    Room room(0.45, 5500.0);
    const std::size_t pre_delay = frames(0.003);
    std::vector<double> send(n + pre_delay, 0.0);
    for (std::size_t i = 0; i < n; ++i) send[i + pre_delay] = 0.5 * (dry.l[i] + dry.r[i]);
    auto energy = [](const std::vector<double>& x) {
        double e = 0.0;
        for (double v : x) e += v * v;
        return e;
    };
    const double dry_balance = energy(dry.l) / std::max(energy(dry.r), 1e-30);
    for (std::size_t i = 0; i < n; ++i) {
        const auto wet = room.run(send[i]);
        dry.l[i] += f.room * wet[0];
        dry.r[i] += f.room * wet[1];
    }
    // The room must not move the drum: the echoes of one hit may happen to add up more on one
    // side, so restore the dry sound's balance (a fraction of a dB).
    const double k =
        std::sqrt(std::sqrt(dry_balance * energy(dry.r) / std::max(energy(dry.l), 1e-30)));
    for (std::size_t i = 0; i < n; ++i) {
        dry.l[i] *= k;
        dry.r[i] /= k;
    }
    for (auto* ch : {&dry.l, &dry.r}) {
        Svf dc1(20.0, 0.7071);
        for (double& x : *ch) x = dc1.high(x);
    }
    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::abs(dry.l[i]), std::abs(dry.r[i])});
    // One past the last frame louder than `db` below the peak.
    auto end_above = [&](double db) {
        const double level = peak * std::pow(10.0, db / 20.0);
        std::size_t i = n;
        while (i > 0 && std::max(std::abs(dry.l[i - 1]), std::abs(dry.r[i - 1])) <= level) --i;
        return i;
    };
    const std::size_t fade_start = end_above(FADE_START_DB);
    const std::size_t end = std::max(end_above(END_DB), fade_start + frames(MIN_FADE_SECONDS));
    Finished out;
    out.rang_out = end <= n;
    const std::size_t length = std::min(end, n);
    const std::size_t fade = length - std::min(fade_start, length);
    for (std::size_t k = 0; k < fade; ++k) {
        const double g =
            0.5 + 0.5 * std::cos(PI * static_cast<double>(k + 1) / static_cast<double>(fade));
        dry.l[length - fade + k] *= g;
        dry.r[length - fade + k] *= g;
    }
    out.sound = blank(PRE_ROLL_SECONDS + static_cast<double>(length) / SAMPLE_RATE);
    const std::size_t offset = out.sound.l.size() - length;
    const double gain = peak > 0.0 ? std::pow(10.0, f.peak_db / 20.0) / peak : 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        out.sound.l[offset + i] = dry.l[i] * gain;
        out.sound.r[offset + i] = dry.r[i] * gain;
    }
    out.fade_start = offset + length - fade;
    return out;
}

void put_u16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// PCM, 2 channels, 48000 Hz, 24 bits; chunks "JUNK" (28 bytes), "fmt " (16), "data".
std::string wav_bytes(std::string_view name, const Sound& s) {
    const std::uint32_t frame_count = static_cast<std::uint32_t>(s.l.size());
    const std::uint32_t data_size = frame_count * 6;
    std::string b;
    b.reserve(80 + data_size);
    b += "RIFF";
    put_u32(b, 4 + (8 + 28) + (8 + 16) + (8 + data_size));
    b += "WAVE";
    b += "JUNK";
    put_u32(b, 28);
    std::string junk(name.substr(0, 28));
    junk.resize(28, '\0');
    b += junk;
    b += "fmt ";
    put_u32(b, 16);
    put_u16(b, 1);          // PCM
    put_u16(b, 2);          // channels
    put_u32(b, 48000);      // frames per second
    put_u32(b, 48000 * 6);  // bytes per second
    put_u16(b, 6);          // bytes per frame
    put_u16(b, 24);         // bits per sample
    b += "data";
    put_u32(b, data_size);
    for (std::uint32_t i = 0; i < frame_count; ++i) {
        for (double x : {s.l[i], s.r[i]}) {
            const long v = std::clamp(std::lround(x * 8388608.0), -8388608L, 8388607L);
            const auto u = static_cast<std::uint32_t>(v);
            b.push_back(static_cast<char>(u & 0xFF));
            b.push_back(static_cast<char>((u >> 8) & 0xFF));
            b.push_back(static_cast<char>((u >> 16) & 0xFF));
        }
    }
    return b;
}

std::string symbol_of(std::string_view name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), ' ', '_');
    return "pulsewick_kit_" + s;
}

std::string quoted_path(const std::filesystem::path& p) {
    std::string out = "\"";
    for (char c : p.string()) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// One read-only blob per file with a start and an end symbol; src/audio/kit_samples.cpp turns
// them into the kit table.
std::string assembler(const std::vector<Entry>& kit, const std::filesystem::path& dir) {
    std::string s = "/* Written by kitsynth: the built-in kit's WAV files. */\n";
    // Preprocessed (.S): read-only data is .rdata in Windows objects, and only ELF objects
    // carry the note that keeps the stack non-executable.
    s += "#ifdef _WIN32\n    .section .rdata,\"dr\"\n#else\n    .section .rodata\n#endif\n";
    for (const Entry& e : kit) {
        const std::string sym = symbol_of(e.name);
        s += "    .balign 16\n";
        s += "    .globl " + sym + "_start\n";
        s += "    .globl " + sym + "_end\n";
        s += sym + "_start:\n";
        s += "    .incbin " + quoted_path(dir / (std::string(e.name) + ".wav")) + "\n";
        s += sym + "_end:\n";
    }
    s += "#ifdef __ELF__\n    .section .note.GNU-stack,\"\",%progbits\n#endif\n";
    return s;
}

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "kitsynth: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace
}  // namespace kitsynth

int main(int argc, char** argv) {
    using namespace kitsynth;
    bool report = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--report") {
        report = true;
        args.erase(args.begin());
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kitsynth [--report] OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::absolute(args[0]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "kitsynth: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::vector<Entry> entries = kit();
    if (!std::is_sorted(entries.begin(), entries.end(),
                        [](const Entry& a, const Entry& b) { return a.name < b.name; })) {
        std::fprintf(stderr, "kitsynth: the kit table is not sorted by name\n");
        return 1;
    }
    if (report) print_report_header();
    for (const Entry& e : entries) {
        const Finished f = finish(e.render(), e.finish);
        if (!f.rang_out) {
            std::fprintf(stderr, "kitsynth: %.*s still rings at the end of its render\n",
                         static_cast<int>(e.name.size()), e.name.data());
            return 1;
        }
        if (!write_file(dir / (std::string(e.name) + ".wav"), wav_bytes(e.name, f.sound))) return 1;
        if (report) print_report_line(e.name, f.sound, f.fade_start);
    }
    // Written last: the build takes this file's time as the time of the whole kit.
    return write_file(dir / "kit_samples.S", assembler(entries, dir)) ? 0 : 1;
}
