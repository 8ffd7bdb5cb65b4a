#include "model/songfile_quick.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/utf8.h"
#include "model/songfile.h"

namespace {

constexpr std::uint64_t MAX_U8 = 255;
constexpr std::uint64_t MAX_U16 = 65535;
constexpr std::uint64_t MAX_U32 = 4294967295u;

// A key seen once, by its place in a record's key list; a second time gives up.
bool first_time(std::uint32_t& seen, std::size_t key) {
    const std::uint32_t bit = std::uint32_t{1} << key;
    if (seen & bit) return false;
    seen |= bit;
    return true;
}

// The place of `key` in `keys`, or N. The length and the first byte rule out
// most keys before their bytes are compared.
template <std::size_t N>
std::size_t key_index(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (std::size_t k = 0; k < N; ++k)
        if (keys[k].size() == key.size() && !key.empty() && keys[k][0] == key[0] && keys[k] == key)
            return k;
    return N;
}

// Eight bytes as one word with the first byte lowest, to test eight at a time.
constexpr bool LITTLE_ENDIAN_WORDS = std::endian::native == std::endian::little;
constexpr std::uint64_t ONES = 0x0101010101010101u;

std::uint64_t word_at(std::string_view s, std::size_t i) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    return w;
}

constexpr std::array<std::string_view, 8> SONG_KEYS = {"format", "version", "name",   "tempo",
                                                       "swing",  "kit",     "tracks", "sections"};
constexpr std::array<std::string_view, 4> SECTION_KEYS = {"type", "name", "bars", "steps"};
constexpr std::array<std::string_view, 4> TRACK_KEYS = {"sound", "volume", "mute", "solo"};

// Every member function gives false as soon as the text leaves what this reader
// vouches for; the caller then drops everything read so far.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool song(SongWithKit& out) {
        Song& song = out.song;
        song.tracks = default_tracks();
        std::array<Section, MAX_SECTIONS> sections;
        std::size_t section_count = 0;
        std::string_view format, name, kit;
        bool has_kit = false, has_tracks = false;
        std::uint64_t version = 0, tempo = 0, swing = 0;
        std::uint32_t seen = 0;
        const bool read = object([&](std::string_view key) {
            const std::size_t k = key_index(SONG_KEYS, key);
            if (k == SONG_KEYS.size() || !first_time(seen, k)) return false;
            switch (k) {
                case 0:
                    return string(format);
                case 1:
                    return number(MAX_U32, version);
                case 2:
                    return string(name);
                case 3:
                    return number(MAX_U16, tempo);
                case 4:
                    return number(MAX_U8, swing);
                case 5:
                    if (null()) return true;
                    has_kit = true;
                    return string(kit);
                case 6:
                    if (null()) return true;
                    has_tracks = true;
                    return tracks(song);
                default:
                    return array([&] {
                        if (section_count == MAX_SECTIONS) return false;  // later ones too
                        return section(sections[section_count++]);
                    });
            }
        });
        skip_ws();
        constexpr std::uint32_t REQUIRED = 0b10011111;  // all but "kit" and "tracks"
        if (!read || i_ != s_.size() || (seen & REQUIRED) != REQUIRED) return false;
        if (format != SONG_FORMAT || section_count == 0) return false;
        song.sections.reserve(section_count);
        std::move(sections.begin(), sections.begin() + static_cast<std::ptrdiff_t>(section_count),
                  std::back_inserter(song.sections));
        song.name = name;
        song.tempo =
            static_cast<std::uint16_t>(std::clamp<std::uint64_t>(tempo, MIN_TEMPO, MAX_TEMPO));
        song.swing =
            static_cast<std::uint8_t>(std::clamp<std::uint64_t>(swing, MIN_SWING, MAX_SWING));
        if (!has_tracks && has_kit && !kit.empty()) out.kit = std::string(kit);
        return true;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;

    void skip_ws() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ' ' && LITTLE_ENDIAN_WORDS && i_ + 8 <= s_.size()) {
                // A run of blanks (the usual indentation) goes in one step of up to eight.
                const std::uint64_t other = word_at(s_, i_) ^ (' ' * ONES);
                i_ += other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other) / 8);
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++i_;
            } else {
                return;
            }
        }
    }

    bool eat(char c) {
        skip_ws();
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }

    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    bool null() { return word("null"); }

    bool boolean(bool& out) {
        if (word("true")) {
            out = true;
            return true;
        }
        out = false;
        return word("false");
    }

    // A string whose bytes are its value: no escape, no control character, UTF-8.
    bool string(std::string_view& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        const std::size_t start = ++i_;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                out = s_.substr(start, i_ - start);
                ++i_;
                return true;
            }
            if (c < 0x20 || c == '\\') return false;
            if (c < 0x80) {
                ++i_;
                continue;
            }
            const std::size_t n = valid_sequence_length(s_, i_);
            if (n == 0) return false;
            i_ += n;
        }
        return false;
    }

    // Plain decimal digits without a leading zero, at most `max`. A fraction or an
    // exponent after them is no comma or bracket, where the caller gives up.
    bool number(std::uint64_t max, std::uint64_t& out) {
        const std::size_t start = i_;
        std::uint64_t n = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
            if (d > max || n > (max - d) / 10) return false;
            n = n * 10 + d;
            ++i_;
        }
        if (i_ == start || (s_[start] == '0' && i_ - start > 1)) return false;
        out = n;
        return true;
    }

    // '{', then `member(key)` for each entry with the value's first byte next, '}'.
    template <class Member>
    bool object(Member&& member) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        for (;;) {
            skip_ws();
            std::string_view key;
            if (!string(key) || !eat(':')) return false;
            skip_ws();
            if (!member(key)) return false;
            if (eat(',')) continue;
            return eat('}');
        }
    }

    template <class Element>
    bool array(Element&& element) {
        if (!eat('[')) return false;
        if (eat(']')) return true;
        for (;;) {
            skip_ws();
            if (!element()) return false;
            if (eat(',')) continue;
            return eat(']');
        }
    }

    // A track id seen once in its map: its index.
    static bool track_id(std::string_view id, std::uint32_t& seen, std::size_t& track) {
        const auto k = track_index(id);
        if (!k || !first_time(seen, *k)) return false;
        track = *k;
        return true;
    }

    bool tracks(Song& song) {
        std::uint32_t ids = 0;
        return object([&](std::string_view id) {
            std::size_t k = 0;
            if (!track_id(id, ids, k)) return false;
            std::string_view sound;
            std::uint64_t volume = 0;
            bool mute = false, solo = false;
            std::uint32_t seen = 0;
            const bool read = object([&](std::string_view key) {
                const std::size_t f = key_index(TRACK_KEYS, key);
                if (f == TRACK_KEYS.size() || !first_time(seen, f)) return false;
                switch (f) {
                    case 0:
                        return string(sound);
                    case 1:
                        return number(MAX_U8, volume);
                    case 2:
                        return boolean(mute);
                    default:
                        return boolean(solo);
                }
            });
            if (!read || (seen & 0b11) != 0b11) return false;
            apply_track_file(song.tracks[k], k,
                             {sound, static_cast<std::uint8_t>(volume), mute, solo});
            return true;
        });
    }

    bool section(Section& out) {
        std::string_view type, name;
        std::uint64_t bars = 0;
        std::uint32_t seen = 0;
        const bool read = object([&](std::string_view key) {
            const std::size_t f = key_index(SECTION_KEYS, key);
            if (f == SECTION_KEYS.size() || !first_time(seen, f)) return false;
            switch (f) {
                case 0:
                    return string(type);
                case 1:
                    return string(name);
                case 2:
                    return number(MAX_U8, bars);
                default:
                    std::uint32_t ids = 0;
                    return object([&](std::string_view id) {
                        std::size_t k = 0;
                        std::string_view pattern;
                        if (!track_id(id, ids, k) || !string(pattern)) return false;
                        out.steps[k] = steps_from_pattern(pattern);
                        return true;
                    });
            }
        });
        if (!read || (seen & 0b101) != 0b101) return false;
        const auto kind = section_type_from_file_key(type);
        if (!kind) return false;
        out.kind = *kind;
        out.bars = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(bars, MIN_BARS, MAX_BARS));
        out.name = utf8_prefix(name, MAX_SECTION_NAME_CHARS);
        return true;
    }
};

}  // namespace

std::optional<SongWithKit> quick_song_from_json(std::string_view text) {
    SongWithKit out;
    if (!Reader(text).song(out)) return std::nullopt;
    return out;
}

namespace {

// The text of the string that starts at `i` when it has no escape, moving `i`
// past it; none when it has one (its value is then not its bytes) and an empty
// result with `i` at the end when it is not closed (an error either way).
std::optional<std::string_view> plain_string_at(std::string_view text, std::size_t& i) {
    const std::size_t start = ++i;
    while (i < text.size() && text[i] != '"' && text[i] != '\\') ++i;
    if (i == text.size()) return std::string_view{};
    if (text[i] == '\\') return std::nullopt;
    return text.substr(start, i++ - start);
}

void skip_json_white_space(std::string_view text, std::size_t& i) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
        ++i;
}

// Whether the value at `i` is surely not the format's string: not a string at all,
// or one without escapes whose bytes differ (control characters or a missing
// end make the text invalid anyway).
bool not_the_format_at(std::string_view text, std::size_t i) {
    if (i == text.size() || text[i] != '"') return true;
    const auto value = plain_string_at(text, i);
    return value && *value != SONG_FORMAT;
}

}  // namespace

bool cannot_be_song(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return true;
    std::size_t i = 0;
    skip_json_white_space(text, i);
    if (i == text.size()) return true;
    if (text[i] == '[') {
        // The array form: "format" is the first element.
        skip_json_white_space(text, ++i);
        return not_the_format_at(text, i);
    }
    if (text[i] != '{') return true;  // no record at all
    skip_json_white_space(text, ++i);
    if (i == text.size() || text[i] != '"') return true;  // no key: empty or invalid
    const auto key = plain_string_at(text, i);
    if (!key || *key != "format") return false;  // "format" may come later
    skip_json_white_space(text, i);
    if (i == text.size() || text[i] != ':') return true;
    skip_json_white_space(text, ++i);
    return not_the_format_at(text, i);
}
