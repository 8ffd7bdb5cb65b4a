// A value or an English error text: what every reader of a file, every decoder and every
// call into the audio library returns. (std::expected is not in the compilers we build
// with.)
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

template <class T>
class Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    static Result failure(std::string error) {
        return Result(std::in_place_index<1>, std::move(error));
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
    Result(std::in_place_index_t<I> i, A&& a) : v_(i, std::forward<A>(a)) {}
    // By index, so that a Result<std::string> keeps its value and its error apart.
    std::variant<T, std::string> v_;
};
