// The leak check at exit of a sanitizer build survives a dynamic TLS block that malloc
// placed 16 bytes into a page, where GCC 12's runtime would read the heap chunk's header
// as the block's bounds and crash. Freed memory is reused at once (the test runs with
// no quarantine), so the block lands on the chunk freed last; the pointer kept in
// the block must not count as leaked. Exits 77 (skipped) when the block lands elsewhere.
// Usage: leak_check_tls_test MODULE
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Loading allocates too; the module's block comes at its first use.
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::printf("cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto hold = reinterpret_cast<void* (*)(void*)>(dlsym(module, "leak_check_tls_hold"));
    if (!hold) return 1;
    // The module's block is as large as its storage (one pointer), so it comes from the
    // same size class as these.
    constexpr std::size_t BLOCK = sizeof(void*);
    std::vector<void*> kept;
    std::uintptr_t chosen_address = 0;
    for (int i = 0; i < 100000 && chosen_address == 0; ++i) {
        void* p = std::malloc(BLOCK);
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        if (address % 4096 == 16) {
            chosen_address = address;
            std::free(p);
        } else {
            kept.push_back(p);
        }
    }
    if (chosen_address == 0) {
        std::puts("no allocation 16 bytes into a page");
        return 1;
    }
    void* block = hold(std::malloc(100));
    for (void* p : kept) std::free(p);
    if (reinterpret_cast<std::uintptr_t>(block) != chosen_address) {
        std::printf("the TLS block is at %p, not at %#zx\n", block,
                    static_cast<std::size_t>(chosen_address));
        return 77;
    }
    std::printf("the TLS block is at %p\n", block);
    return 0;
}
