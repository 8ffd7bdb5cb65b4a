/* The AddressSanitizer runtime's defaults for every program of a sanitizer build (linked
 * in by the top CMakeLists.txt); ASAN_OPTIONS still overrides them.
 *
 * intercept_tls_get_addr=0: GCC 12's runtime (and clang 14's) takes a block of dynamic
 * thread-local storage that malloc happened to place 16 bytes into a page for a block with
 * a glibc 2.19 header, and reads the heap chunk's own header in front of it as that block's
 * start and length. The leak check at exit then scans that made-up range and dies ("Tracer
 * caught signal 11"). The OpenGL driver keeps such a block for the main thread, and where
 * it lands depends on the allocations before it, so the crash came and went with the
 * number of processors. Without the interception the leak check still finds what those
 * blocks point to: it counts every allocation of the dynamic loader as reachable. */
const char *__asan_default_options(void);

const char *__asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
