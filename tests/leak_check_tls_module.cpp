// A library with thread-local storage of its own, loaded at run time by
// leak_check_tls_test: its storage is a dynamic TLS block, which glibc mallocs on first use.
thread_local void* held;

// Keeps the pointer in the block and returns where the block is.
extern "C" void* leak_check_tls_hold(void* pointer) {
    held = pointer;
    return &held;
}
