// A strict JSON reader for the program's own files (songs, kits, settings).
//
// The files are hand-editable, so the reader is exact about what it accepts:
// UTF-8 text without a byte order mark, one value with only JSON white space
// after it, at most 127 levels of nesting, integers as plain decimal digits
// within the range of their field, and records given either as an object of
// named keys or as an array of their values in field order. Objects keep every
// entry in text order, duplicates included; the caller decides per object
// whether a repeated key is an error (a record) or the later entry wins (a map).
//
// Parsing builds a small value tree; the typed accessors below throw
// strict_json::Error, and read_document turns that into an error text of the
// form "{} at line {} column {}". Runs on whatever thread calls it; no state.
//
// A reader hands the parser the Shape of its record, and the tree then holds
// only what the reader looks at: values under keys the record does not know,
// map entries under keys the reader ignores and list elements past those it
// uses are checked (the same way the reader would, at parse time) and dropped;
// an array longer than its record is refused. A value the reader would reject
// keeps that error in its place in the tree, so the reader meets it exactly
// where it would have met it in the whole tree: the results and error texts
// are those of reading the whole tree, while a file of any size stores no more
// than one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace strict_json {

inline constexpr std::size_t MAX_DEPTH = 127;

struct Position {
    std::size_t line = 1;    // 1-based
    std::size_t column = 0;  // bytes into the line, the offending byte included
};

// A reading failure; `where` is empty when no single place in the text is to blame.
class Error : public std::runtime_error {
  public:
    Error(std::string message, std::optional<Position> where)
        : std::runtime_error(std::move(message)), where_(where) {}
    const std::optional<Position>& where() const { return where_; }
    // The message, followed by " at line L column C" when the place is known.
    std::string text() const;

  private:
    std::optional<Position> where_;
};

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

struct Member;

struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;             // a string's decoded UTF-8, or a number exactly as written
    std::vector<Value> items;     // array elements
    std::vector<Member> members;  // object entries in text order, repeated keys kept
    Position where;               // where the value starts
    // Set when parsing by a Shape found that the reader rejects this value: every
    // accessor then throws this error, and the value holds nothing else.
    std::shared_ptr<const Error> fault;
};

struct Member {
    std::string key;
    Position key_where;
    Value value;
};

struct Shape;

// One field of a record: its key, whether it may be left out, and how its value
// is kept while parsing (none: as a plain value; a string or number is kept, the
// content of an object or array is not).
struct Field {
    std::string_view key;
    bool required = true;
    const Shape* shape = nullptr;
};

// What a reader looks at in a value, so that parsing keeps nothing else.
struct Shape {
    enum class Form : std::uint8_t {
        Record,  // read with record_fields: object or array form
        Map,     // read with read_map: an object of entries
        List,    // read with as_array, element by element
    };
    Form form = Form::Record;
    std::span<const Field> fields;  // Record
    const Shape* entry = nullptr;   // Map, List: how an entry is kept (none: a plain value)
    // Map: the keys whose entries the reader uses; the others are checked and dropped.
    bool (*keeps)(std::string_view key) = nullptr;
    std::size_t kept = 0;  // List: the elements the reader uses; later ones are checked and dropped
    // Map, List: reads one entry as the reader does, throwing its Error.
    void (*check)(const Value& entry) = nullptr;
};

constexpr Shape record_shape(std::span<const Field> fields) {
    return {Shape::Form::Record, fields, nullptr, nullptr, 0, nullptr};
}
constexpr Shape map_shape(const Shape* entry, bool (*keeps)(std::string_view),
                          void (*check)(const Value&)) {
    return {Shape::Form::Map, {}, entry, keeps, 0, check};
}
constexpr Shape list_shape(const Shape* entry, std::size_t kept, void (*check)(const Value&)) {
    return {Shape::Form::List, {}, entry, nullptr, kept, check};
}

// Parses the whole text. Throws Error on anything that is not exactly one
// well-formed JSON value by the rules above. Without a shape the whole tree is
// kept; with one, only what a reader of that shape looks at.
Value parse(std::string_view text, const Shape* shape = nullptr);

// ---- Typed access; each throws Error naming the value's position ----------

std::string_view kind_name(Kind k);  // "a string", "an object", ...

// A non-negative integer written as plain digits, at most `max`.
std::uint64_t as_uint(const Value& v, std::uint64_t max);
bool as_bool(const Value& v);
const std::string& as_string(const Value& v);
std::optional<std::string> as_optional_string(const Value& v);  // null gives none
const std::vector<Value>& as_array(const Value& v);
const std::vector<Member>& as_object(const Value& v);

// Reads a record given as an object or as an array of its values in field
// order. Gives one pointer per field, in field order, null when the field is
// absent. An object may hold the keys in any order and keys the record does not
// know; one of the record's keys given twice is an error. An array may hold no
// more elements than fields. A missing required field is an error.
std::vector<const Value*> record_fields(const Value& v, std::span<const Field> fields);

// Reads an object used as a map: every entry is read with `read_entry` in text
// order, before its key is used, and a key given twice keeps its later entry.
// The result is ordered by key bytes.
template <class T, class ReadEntry>
std::map<std::string, T> read_map(const Value& v, ReadEntry&& read_entry) {
    std::map<std::string, T> out;
    for (const Member& m : as_object(v)) {
        if (m.value.fault) throw *m.value.fault;
        out.insert_or_assign(m.key, read_entry(m.value));
    }
    return out;
}

// Parses `text` (keeping what `shape` says, everything without one) and hands
// the root value to `read_root`, which builds the result with the accessors
// above; any Error becomes the result's error text, and so does running out of
// memory ("out of memory"), which costs this one text only.
template <class ReadRoot>
auto read_document(std::string_view text, const Shape* shape, ReadRoot&& read_root)
    -> Result<decltype(read_root(std::declval<const Value&>()))> {
    using T = decltype(read_root(std::declval<const Value&>()));
    try {
        const Value root = parse(text, shape);
        return Result<T>(read_root(root));
    } catch (const Error& e) {
        return Result<T>::failure(e.text());
    } catch (const std::bad_alloc&) {
        return Result<T>::failure("out of memory");  // short enough to need no memory
    }
}

template <class ReadRoot>
auto read_document(std::string_view text, ReadRoot&& read_root) {
    return read_document(text, nullptr, std::forward<ReadRoot>(read_root));
}

}  // namespace strict_json
