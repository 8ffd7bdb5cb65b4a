/*
 * Parses JSON text by recursive descent into a Value tree and reads that tree through typed
 * accessors that throw Error with a line and column. Parser walks the bytes once and counts lines
 * only in white space. parse_value picks the kind from the first byte. With a Shape, objects and
 * arrays are read as records, maps or lists, and parse only the parts a reader uses. Otherwise
 * they keep everything (Keep::All) or only check their contents. A reader-level error found during
 * shaped parsing is stored in Value::fault instead of thrown. throw_fault, called first by every
 * accessor, rethrows it where the reader meets that value. The key-twice and long-array errors
 * come from shared helpers, so the parser and record_fields word them the same way.
 */
#include "model/strict_json.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"

namespace strict_json {

std::string Error::text() const {
    std::string out = what();
    if (where_)
        out += " at line " + std::to_string(where_->line) + " column " +
               std::to_string(where_->column);
    return out;
}

namespace {

// The errors that record_fields gives; the parser finds the same ones early.
Error key_twice_error(const std::string& key, Position where) {
    // Points at the second occurrence of the key, which is where record_fields, walking members in
    // text order, also throws.
    return Error("key \"" + key + "\" given twice", where);
}

Error long_record_array_error(std::size_t items, std::size_t fields, Position where) {
    return Error("an array of " + std::to_string(items) + " values for a record of " +
                     std::to_string(fields) + " fields",
                 where);
}

// Room made at once for the kept entries of a map or list: the usual "steps" fit,
// and the block stays small enough for the allocator's fast path.
constexpr std::size_t MAP_ROOM = 6;

// The bytes a string takes as they stand: ASCII but for controls, '"' and '\\'.
constexpr auto PLAIN_BYTES = [] {
    std::array<bool, 256> plain{};
    // Bytes 0x20 to 0x7F except the quote and backslash are plain. Controls, escapes and every
    // byte from 0x80 up stop the fast run in parse_string and go through the slower checks.
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// How the parser keeps a value.
enum class Keep : std::uint8_t {
    All,      // the whole tree
    Plain,    // a string, number or literal whole; of an object or array only its kind
    Nothing,  // only checked
    Shaped,   // what a reader of the given Shape looks at
};

// A value that holds only its fault: kind stays Null and nothing else is set, as the fault rule of
// Value requires.
Value faulty(const Error& e) {
    Value v;
    v.fault = std::make_shared<const Error>(e);
    return v;
}

// Recursive descent over the bytes. Line breaks can only occur in white space
// (a raw control character inside a string is an error), so the line count is
// kept there.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    Value parse_document(const Shape* shape) {
        // Checked at offset 0 before any white space is skipped, so a BOM is refused even when a
        // value follows it.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") fail_at(0, "byte order mark before the value");
        skip_ws();
        // The root is parsed at depth 0, so the outermost object or array enters at depth 1.
        Value root = shape ? parse_value(0, Keep::Shaped, shape) : parse_value(0, Keep::All);
        skip_ws();
        if (i_ != s_.size()) fail_at(i_, "text after the value");
        return root;
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
    std::size_t line_ = 1;
    std::size_t line_start_ = 0;

    // Column is 1-based within the current line, e.g. line_start_ 10 and offset 14 give column 5.
    // Callers only pass offsets on the current line; a string cannot span lines.
    Position position_of(std::size_t offset) const {
        // An offset at the end of the text is reported as the last byte read.
        return {line_, offset >= s_.size() ? s_.size() - line_start_ : offset - line_start_ + 1};
    }
    [[noreturn]] void fail_at(std::size_t offset, const std::string& message) const {
        throw Error(message, position_of(offset));
    }
    [[noreturn]] void fail_here(const std::string& message) const { fail_at(i_, message); }

    bool at_end() const { return i_ >= s_.size(); }
    char peek() const { return s_[i_]; }

    // Only space, tab, CR and LF are white space. LF alone counts a line, so "\r\n" advances the
    // line once, and line_start_ moves to the byte after it.
    void skip_ws() {
        while (!at_end()) {
            const char c = peek();
            if (c == '\n') {
                ++line_;
                line_start_ = i_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++i_;
        }
    }

    // "tru" at the end of the text reports the end; "trux" reports "expected a value" at the x.
    void expect_literal(std::string_view word) {
        for (char c : word) {
            if (at_end()) fail_here("unexpected end of text");
            if (peek() != c) fail_here("expected a value");
            ++i_;
        }
    }

    // How the entries of an object or array are kept when the container is kept `keep`.
    static Keep inner(Keep keep) { return keep == Keep::All ? Keep::All : Keep::Nothing; }
    // A field or entry without a shape is kept Plain: a string or number whole, an object or array
    // only its kind, because inner(Plain) only checks their contents.
    static Keep keep_for(const Shape* shape) { return shape ? Keep::Shaped : Keep::Plain; }

    Value parse_value(std::size_t depth, Keep keep, const Shape* shape = nullptr) {
        if (at_end()) fail_here("unexpected end of text");
        Value v;
        // The position is taken before dispatch, so every value, containers included, reports
        // where its first byte is.
        v.where = position_of(i_);
        switch (peek()) {
            case '{':
                parse_object(v, depth + 1, keep, shape);
                break;
            case '[':
                parse_array(v, depth + 1, keep, shape);
                break;
            case '"':
                v.kind = Kind::String;
                // A null target makes parse_string validate without storing, so checked strings
                // cost no memory.
                parse_string(keep == Keep::Nothing ? nullptr : &v.text);
                break;
            case 't':
                expect_literal("true");
                v.kind = Kind::Bool;
                v.boolean = true;
                break;
            case 'f':
                expect_literal("false");
                v.kind = Kind::Bool;
                break;
            case 'n':
                expect_literal("null");
                v.kind = Kind::Null;
                break;
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    v.kind = Kind::Number;
                    const std::string_view number = parse_number();
                    // The number is stored as written; as_uint later decides whether it is a
                    // usable integer.
                    if (keep != Keep::Nothing) v.text = number;
                } else {
                    fail_here("expected a value");
                }
        }
        return v;
    }

    // Depth counts open containers. With MAX_DEPTH 127, the 128th nested bracket fails at that
    // bracket.
    void enter(std::size_t depth) const {
        if (depth > MAX_DEPTH)
            fail_here("nesting deeper than " + std::to_string(MAX_DEPTH) + " levels");
    }

    void parse_object(Value& v, std::size_t depth, Keep keep, const Shape* shape) {
        enter(depth);
        v.kind = Kind::Object;
        ++i_;  // '{'
        skip_ws();
        // An empty object returns before any record or map handling. An empty record then has no
        // members, and record_fields reports its first missing required key.
        if (!at_end() && peek() == '}') {
            ++i_;
            return;
        }
        // Only Keep::Shaped with a Record or Map form gets special handling. Plain and Nothing
        // objects fall to the last branch, where entries are only checked, and All keeps every
        // entry including repeats.
        const bool record = keep == Keep::Shaped && shape->form == Shape::Form::Record;
        const bool map = keep == Keep::Shaped && shape->form == Shape::Form::Map;
        for (;;) {
            skip_ws();
            if (at_end()) fail_here("unexpected end of text");
            if (peek() != '"') fail_here("expected a key in double quotes");
            Member m;
            m.key_where = position_of(i_);
            parse_string(&m.key);
            skip_ws();
            if (at_end()) fail_here("unexpected end of text");
            if (peek() != ':') fail_here("expected ':' after the key");
            ++i_;
            skip_ws();
            if (record) {
                take_record_member(v, std::move(m), depth, shape->fields);
            } else if (map) {
                take_map_member(v, std::move(m), depth, *shape);
            } else {
                m.value = parse_value(depth, inner(keep));
                if (keep == Keep::All) v.members.push_back(std::move(m));
            }
            skip_ws();
            if (at_end()) fail_here("unexpected end of text");
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == '}') {
                ++i_;
                return;
            }
            fail_here("expected ',' or '}' after an object entry");
        }
    }

    // A record's own key is kept with its value (a second one leaves only the
    // error); another key is checked and dropped.
    void take_record_member(Value& v, Member m, std::size_t depth, std::span<const Field> fields) {
        // Linear search over the record's fields; a key the record does not know is parsed as
        // Nothing and dropped.
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const Field& f) { return f.key == m.key; });
        // Once a fault is set, every later entry is only checked, so the value keeps holding
        // nothing but its fault.
        if (v.fault || field == fields.end()) {
            parse_value(depth, Keep::Nothing);
            return;
        }
        // Kept members are all known keys, so a match here is the record's own key given a second
        // time.
        const bool twice = std::any_of(v.members.begin(), v.members.end(),
                                       [&](const Member& kept) { return kept.key == m.key; });
        if (twice) {
            v.fault = std::make_shared<const Error>(key_twice_error(m.key, m.key_where));
            // Clearing keeps the invariant that a faulted value holds only the error. Syntax
            // errors later in the object still throw immediately.
            v.members.clear();
            parse_value(depth, Keep::Nothing);
            return;
        }
        m.value = parse_value(depth, keep_for(field->shape), field->shape);
        // Reserving for every field at the first kept member means the vector never reallocates
        // while it fills.
        if (v.members.empty()) v.members.reserve(fields.size());  // no moves as it fills
        v.members.push_back(std::move(m));
    }

    // Every entry is read as the reader will read it. A bad one is kept as its
    // error, and nothing after it matters; a good one is kept only under a key the
    // reader uses, and only the last of a repeated key (the later entry wins).
    void take_map_member(Value& v, Member m, std::size_t depth, const Shape& shape) {
        // A faulted entry is always pushed last and nothing is stored after it, so back() is the
        // only place a fault can be.
        if (!v.members.empty() && v.members.back().value.fault) {
            parse_value(depth, Keep::Nothing);
            return;
        }
        m.value = parse_value(depth, keep_for(shape.entry), shape.entry);
        // The reader's own entry check runs now. A failing entry is kept under its key even if
        // keeps() would drop it, so read_map meets that error after the earlier good entries, in
        // text order.
        try {
            shape.check(m.value);
        } catch (const Error& e) {
            m.value = faulty(e);
            v.members.push_back(std::move(m));
            return;
        }
        // A good entry under a key the reader ignores leaves no trace once it has passed the
        // check.
        if (!shape.keeps(m.key)) return;
        const auto same = std::find_if(v.members.begin(), v.members.end(),
                                       [&](const Member& kept) { return kept.key == m.key; });
        // Overwriting in place keeps one member per key holding the later value, the same result
        // read_map's insert_or_assign gives from the full list.
        if (same != v.members.end()) {
            *same = std::move(m);
        } else {
            if (v.members.empty()) v.members.reserve(MAP_ROOM);
            v.members.push_back(std::move(m));
        }
    }

    void parse_array(Value& v, std::size_t depth, Keep keep, const Shape* shape) {
        enter(depth);
        v.kind = Kind::Array;
        ++i_;  // '['
        skip_ws();
        if (!at_end() && peek() == ']') {
            ++i_;
            return;
        }
        const bool record = keep == Keep::Shaped && shape->form == Shape::Form::Record;
        const bool list = keep == Keep::Shaped && shape->form == Shape::Form::List;
        std::size_t count = 0;
        for (;;) {
            skip_ws();
            if (record) {
                // A record's values in field order; more than its fields is an error.
                const std::span<const Field> fields = shape->fields;
                // Elements up to the field count are kept by their field's shape. Extra ones are
                // still parsed for syntax and counted, so the error can report the full length.
                if (count < fields.size()) {
                    if (v.items.empty()) v.items.reserve(fields.size());
                    v.items.push_back(
                        parse_value(depth, keep_for(fields[count].shape), fields[count].shape));
                } else {
                    parse_value(depth, Keep::Nothing);
                }
            } else if (list) {
                // count is the element's index among all elements, which take_list_item compares
                // with shape.kept.
                take_list_item(v, count, depth, *shape);
            } else {
                Value item = parse_value(depth, inner(keep));
                if (keep == Keep::All) v.items.push_back(std::move(item));
            }
            ++count;
            skip_ws();
            if (at_end()) fail_here("unexpected end of text");
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == ']') {
                ++i_;
                break;
            }
            fail_here("expected ',' or ']' after an array element");
        }
        // Decided after the closing bracket. A syntax error anywhere in the array therefore wins,
        // as it would when the whole tree is parsed. E.g. 5 values for 3 fields gives "an array of
        // 5 values for a record of 3 fields" at the array's start.
        if (record && count > shape->fields.size()) {
            v.fault = std::make_shared<const Error>(
                long_record_array_error(count, shape->fields.size(), v.where));
            v.items.clear();
        }
    }

    // The elements the reader uses are kept; a later one is read as the reader
    // will read it and dropped, or kept as its error, after which nothing matters.
    void take_list_item(Value& v, std::size_t index, std::size_t depth, const Shape& shape) {
        // As with maps, a stored fault is always last, and everything after it is only checked.
        if (!v.items.empty() && v.items.back().fault) {
            parse_value(depth, Keep::Nothing);
            return;
        }
        Value item = parse_value(depth, keep_for(shape.entry), shape.entry);
        // The first `kept` elements are stored unchecked, because the reader reads those itself
        // and raises its own errors there.
        if (index < shape.kept) {
            if (v.items.empty()) v.items.reserve(std::min(shape.kept, MAP_ROOM));
            v.items.push_back(std::move(item));
            return;
        }
        // A later element is checked and dropped if good. items thus holds at most `kept` values
        // plus one fault.
        try {
            shape.check(item);
        } catch (const Error& e) {
            v.items.push_back(faulty(e));
        }
    }

    bool digit_here() const { return !at_end() && peek() >= '0' && peek() <= '9'; }

    // JSON number grammar; the text as written.
    std::string_view parse_number() {
        // Accepts e.g. "-0.5e+3". Refuses "01" (leading zero), "1." and "-" (no digit where one is
        // required), and a bare "+".
        const std::size_t start = i_;
        if (peek() == '-') ++i_;
        if (!digit_here()) fail_here("invalid number");
        if (peek() == '0') {
            ++i_;
            if (digit_here()) fail_here("invalid number: leading zero");
        } else {
            while (digit_here()) ++i_;
        }
        if (!at_end() && peek() == '.') {
            ++i_;
            if (!digit_here()) fail_here("invalid number");
            while (digit_here()) ++i_;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            ++i_;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++i_;
            if (!digit_here()) fail_here("invalid number");
            while (digit_here()) ++i_;
        }
        return s_.substr(start, i_ - start);
    }

    // Four hex digits in either case, most significant first, e.g. "00e9" gives 233.
    unsigned hex4() {
        unsigned cp = 0;
        for (int k = 0; k < 4; ++k) {
            if (at_end()) fail_here("unexpected end of text");
            const char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                fail_here("invalid \\u escape");
            cp = cp * 16 + d;
            ++i_;
        }
        return cp;
    }

    // Reads a string into `out`, or only checks it when `out` is null.
    void parse_string(std::string* out) {
        ++i_;                 // opening quote
        // Escapes must be decoded to be validated even when nothing is stored; scratch takes them
        // and is cleared after each one so it never grows.
        std::string scratch;  // the decoded escapes of a string only checked
        for (;;) {
            if (at_end()) fail_here("unexpected end of text inside a string");
            const unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++i_;
                return;
            }
            if (c < 0x20) fail_here("control character inside a string");
            if (c == '\\') {
                ++i_;
                parse_escape(out ? *out : scratch);
                scratch.clear();
                continue;
            }
            if (c < 0x80) {
                // A run of plain ASCII goes in at once.
                const std::size_t start = i_;
                // Starts with ++i_ because the current byte is already known to be plain. The run
                // ends at the first byte the outer loop must look at.
                while (++i_ < s_.size() && PLAIN_BYTES[static_cast<unsigned char>(s_[i_])]) {
                }
                if (out) out->append(s_.substr(start, i_ - start));
                continue;
            }
            // A length of 0 is taken as bytes that do not form a valid sequence at this point.
            const std::size_t n = valid_sequence_length(s_, i_);
            if (n == 0) fail_here("invalid UTF-8");
            if (out) out->append(s_.substr(i_, n));
            i_ += n;
        }
    }

    // Called with i_ just past the backslash; each simple escape appends its single byte.
    void parse_escape(std::string& out) {
        if (at_end()) fail_here("unexpected end of text inside a string");
        const char e = peek();
        ++i_;
        switch (e) {
            case '"':
                out += '"';
                return;
            case '\\':
                out += '\\';
                return;
            case '/':
                out += '/';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                // i_ - 1 points at the escape letter itself rather than the byte after it.
                fail_at(i_ - 1, "invalid escape in a string");
        }
        unsigned cp = hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail_here("lone trailing surrogate in a \\u escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.substr(i_, 2) != "\\u") fail_here("lone leading surrogate in a \\u escape");
            i_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail_here("lone leading surrogate in a \\u escape");
            // Joins the pair, e.g. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
    }
};

// A value that parsing by a Shape found bad gives its error to whoever reads it.
void throw_fault(const Value& v) {
    // Each accessor calls this first, so a value faulted during shaped parsing throws before its
    // kind is looked at.
    if (v.fault) throw *v.fault;
}

// E.g. "expected a string, found a number", at the value's start.
[[noreturn]] void type_error(const Value& v, std::string_view expected) {
    throw Error("expected " + std::string(expected) + ", found " + std::string(kind_name(v.kind)),
                v.where);
}

}  // namespace

Value parse(std::string_view text, const Shape* shape) {
    return Parser(text).parse_document(shape);
}

std::string_view kind_name(Kind k) {
    switch (k) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Number:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    // Reached only by a value outside the enumerators.
    return "a value";
}

// Digits only, so "-1", "1.0" and "1e2" are all refused with the range in the message even when
// they would fit.
std::uint64_t as_uint(const Value& v, std::uint64_t max) {
    throw_fault(v);
    // The message is made only for an error: this runs for every number of every file.
    auto expected = [max] { return "an integer from 0 to " + std::to_string(max); };
    if (v.kind != Kind::Number) type_error(v, expected());
    const bool plain =
        std::all_of(v.text.begin(), v.text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plain) throw Error("expected " + expected() + ", found " + v.text, v.where);
    std::uint64_t n = 0;
    for (char c : v.text) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Checks n * 10 + d <= max without overflow; d > max also guards max - d against
        // underflow. With max 255, "256" stops at n 25, d 6: (255 - 6) / 10 = 24 < 25. "255"
        // passes with (255 - 5) / 10 = 25.
        if (d > max || n > (max - d) / 10)
            throw Error("integer " + v.text + " is above " + std::to_string(max), v.where);
        n = n * 10 + d;
    }
    return n;
}

bool as_bool(const Value& v) {
    throw_fault(v);
    if (v.kind != Kind::Bool) type_error(v, "true or false");
    return v.boolean;
}

const std::string& as_string(const Value& v) {
    throw_fault(v);
    if (v.kind != Kind::String) type_error(v, "a string");
    return v.text;
}

// Null gives none; any kind other than a string or null is a type error.
std::optional<std::string> as_optional_string(const Value& v) {
    throw_fault(v);
    if (v.kind == Kind::Null) return std::nullopt;
    if (v.kind != Kind::String) type_error(v, "a string or null");
    return v.text;
}

const std::vector<Value>& as_array(const Value& v) {
    throw_fault(v);
    if (v.kind != Kind::Array) type_error(v, "an array");
    return v.items;
}

const std::vector<Member>& as_object(const Value& v) {
    throw_fault(v);
    if (v.kind != Kind::Object) type_error(v, "an object");
    return v.members;
}

// One slot per field, filled by key from an object or by position from an array. For a shaped
// record, parsing has already dropped unknown keys and turned repeats or overlong arrays into a
// fault, so the same errors arise here either way.
std::vector<const Value*> record_fields(const Value& v, std::span<const Field> fields) {
    throw_fault(v);
    std::vector<const Value*> out(fields.size(), nullptr);
    if (v.kind == Kind::Object) {
        for (const Member& m : v.members) {
            for (std::size_t f = 0; f < fields.size(); ++f) {
                if (fields[f].key != m.key) continue;
                // The error is thrown at the second occurrence; the inner break sends each member
                // to one field only.
                if (out[f]) throw key_twice_error(m.key, m.key_where);
                out[f] = &m.value;
                break;
            }
        }
    } else if (v.kind == Kind::Array) {
        // An array may be shorter than the field list; its missing trailing fields stay null.
        if (v.items.size() > fields.size())
            throw long_record_array_error(v.items.size(), fields.size(), v.where);
        for (std::size_t f = 0; f < v.items.size(); ++f) out[f] = &v.items[f];
    } else {
        type_error(v, "an object or an array");
    }
    // Required fields are checked in field order, so the first missing one is reported. The
    // wording follows the form: "missing key" for an object, "the array ends before" for an array,
    // each with the quoted key.
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (!fields[f].required || out[f]) continue;
        const std::string key = "\"" + std::string(fields[f].key) + "\"";
        throw Error(v.kind == Kind::Object ? "missing key " + key : "the array ends before " + key,
                    v.where);
    }
    return out;
}

}  // namespace strict_json
