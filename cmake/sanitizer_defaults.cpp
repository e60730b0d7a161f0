// The AddressSanitizer runtime's defaults for every program of a sanitized build (the ASAN_OPTIONS
// of the environment still override them).
//
// intercept_tls_get_addr=0: the runtime of GCC 12 guesses the layout of a thread's dynamic TLS
// blocks (those of loaded libraries such as the GL driver) from the block's address; a block that
// glibc's malloc places 16 bytes past a page boundary is taken for an old glibc header, and the
// 16 bytes before it (the allocator's own chunk header) are read as the block's start and size.
// The leak check at exit then scans that made-up range of every thread still alive and the
// tracer dies of SIGSEGV ("Tracer caught signal 11"). Without the interceptor the leak check
// still scans every thread's stack, registers and static TLS, which holds all of the program's
// own thread-local data (everything of ours is linked in statically); only the loaded libraries'
// dynamic TLS goes unscanned, and their leaks are suppressed anyway (scripts/lsan.supp).

extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
