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
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A value or an error text: what every reader of a file returns.
template <class T>
class ReadResult {
  public:
    ReadResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    static ReadResult failure(std::string message) {
        return ReadResult(std::in_place_index<1>, std::move(message));
    }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const std::string& error() const { return std::get<1>(v_); }

  private:
    template <std::size_t I, class A>
    ReadResult(std::in_place_index_t<I> i, A&& a) : v_(i, std::forward<A>(a)) {}
    std::variant<T, std::string> v_;
};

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
};

struct Member {
    std::string key;
    Position key_where;
    Value value;
};

// Parses the whole text. Throws Error on anything that is not exactly one
// well-formed JSON value by the rules above.
Value parse(std::string_view text);

// ---- Typed access; each throws Error naming the value's position ----------

std::string_view kind_name(Kind k);  // "a string", "an object", ...

// A non-negative integer written as plain digits, at most `max`.
std::uint64_t as_uint(const Value& v, std::uint64_t max);
bool as_bool(const Value& v);
const std::string& as_string(const Value& v);
std::optional<std::string> as_optional_string(const Value& v);  // null gives none
const std::vector<Value>& as_array(const Value& v);
const std::vector<Member>& as_object(const Value& v);

// One field of a record: its key, and whether it may be left out.
struct Field {
    std::string_view key;
    bool required = true;
};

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
    for (const Member& m : as_object(v)) out.insert_or_assign(m.key, read_entry(m.value));
    return out;
}

// Parses `text` and hands the root value to `read_root`, which builds the
// result with the accessors above; any Error becomes the result's error text.
template <class ReadRoot>
auto read_document(std::string_view text, ReadRoot&& read_root)
    -> ReadResult<decltype(read_root(std::declval<const Value&>()))> {
    using T = decltype(read_root(std::declval<const Value&>()));
    try {
        const Value root = parse(text);
        return ReadResult<T>(read_root(root));
    } catch (const Error& e) {
        return ReadResult<T>::failure(e.text());
    }
}

}  // namespace strict_json
