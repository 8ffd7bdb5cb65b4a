// Running out of memory while reading one song file leaves that file out of the
// library instead of ending the program. This test program replaces operator new
// so that, while armed, every request above a size fails as a full memory would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/library.h"
#include "model/songfile.h"
#include "test_folders.h"

namespace {

std::atomic<std::size_t> fail_above{SIZE_MAX};

// Requests above `limit` bytes fail while this lives.
struct FailLargeAllocations {
    explicit FailLargeAllocations(std::size_t limit) { fail_above = limit; }
    ~FailLargeAllocations() { fail_above = SIZE_MAX; }
};

void* allocate(std::size_t size) {
    if (size > fail_above.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// A valid song file of about `size` bytes: its name is that long.
std::string long_song(const std::string& name, std::size_t size) {
    Song song = new_song();
    song.name = name + std::string(size, 'n');
    return song_to_json(song);
}

}  // namespace

#ifndef _WIN32
namespace {
// The open file descriptors of this process: a read that ran out of memory must
// not keep its file open.
std::size_t open_descriptors() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}
}  // namespace
#endif

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(OutOfMemory, ReaderGivesAnError) {
    const std::string text = long_song("Long", 300000);
    ASSERT_TRUE(song_from_json(text));
    FailLargeAllocations fail(100000);
    const auto read = song_from_json(text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "out of memory");
}

TEST(OutOfMemory, ScanLeavesTheFileOut) {
    TempFolder tmp;
    const DataFolder data = data_folder_from_option(tmp.path());
    write_text(songs_folder(data) / "small.json", song_to_json(new_song()));
    write_text(songs_folder(data) / "long.json", long_song("Long", 300000));
    ASSERT_EQ(scan_library(data).size(), builtin_songs().size() + 2);

    std::vector<LibraryEntry> entries;
#ifndef _WIN32
    const std::size_t descriptors = open_descriptors();
#endif
    {
        FailLargeAllocations fail(100000);
        entries = scan_library(data);
    }
#ifndef _WIN32
    EXPECT_EQ(open_descriptors(), descriptors);  // the file that failed is closed
#endif
    ASSERT_EQ(entries.size(), builtin_songs().size() + 1);
    EXPECT_EQ(entries.back().path->filename(), "small.json");
}

// Running out of memory while reading the settings file gives the defaults, as a
// bad file does, instead of ending the program; the file stays as it is.
TEST(OutOfMemory, SettingsReadGivesTheDefaults) {
    TempFolder tmp;
    Settings big;
    big.master = 55;
    big.device = std::string(300000, 'd');
    save_settings(big, tmp / "settings.json");
    ASSERT_EQ(load_settings(tmp / "settings.json").master, 55);
    const std::string text = read_text(tmp / "settings.json");
#ifndef _WIN32
    const std::size_t descriptors = open_descriptors();
#endif
    Settings read;
    {
        FailLargeAllocations fail(100000);
        read = load_settings(tmp / "settings.json");
    }
    EXPECT_EQ(read, Settings{});
    EXPECT_EQ(read_text(tmp / "settings.json"), text);
#ifndef _WIN32
    EXPECT_EQ(open_descriptors(), descriptors);
#endif
}
