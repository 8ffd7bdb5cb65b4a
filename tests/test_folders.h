// Helpers for tests that touch files: a fresh temporary folder per test and an
// environment made of a map, so no test ever sees the user's real folders.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/platform.h"

// A new empty folder under the system's temporary folder, removed again at the end.
class TempFolder {
  public:
    TempFolder() {
#ifdef _WIN32
        // No mkdtemp: a name of the process id and a counter, claimed by creating it.
        static unsigned counter = 0;
        for (int attempt = 0;; ++attempt) {
            if (attempt == 1000) std::abort();
            path_ =
                std::filesystem::temp_directory_path() /
                ("pulsewick-test-" + std::to_string(::_getpid()) + "-" + std::to_string(++counter));
            if (std::filesystem::create_directory(path_)) break;
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pulsewick-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
#endif
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

inline platform::Environment environment_of(std::map<std::string, std::string> vars) {
    return {[vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Sets an environment variable of this process (none removes it) for the object's
// lifetime and puts back what was there before. Windows: _putenv_s, which also changes
// the environment that the system's calls (and so SDL) read.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(const char* name, const std::optional<std::string>& value)
        : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(name_, value);
    }
    ~ScopedEnvironmentVariable() { set(name_, old_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

    static void set(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
        ::_putenv_s(name.c_str(), value ? value->c_str() : "");  // "" removes it there
#else
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
#endif
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

#ifndef _WIN32
// Sets the process time zone for the test's lifetime (localtime reads TZ). Windows takes
// its time zone from the system, never from TZ: tests of local times there compare with
// the system's own conversion instead.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};
#endif

// The file time of a UTC calendar second (days from civil, proleptic Gregorian).
inline std::uint64_t filetime_utc(int y, unsigned m, unsigned d, unsigned hh, unsigned mm,
                                  unsigned ss) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = era * 146097LL + static_cast<long long>(doe) - 719468;
    const long long seconds = days * 86400 + hh * 3600 + mm * 60 + ss;
    return static_cast<std::uint64_t>(static_cast<long long>(platform::FILETIME_UNIX_EPOCH) +
                                      seconds * 10'000'000LL);
}
