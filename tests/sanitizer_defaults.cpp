// Compiled into every test, mutation and fuzz program, so that the programs are checked alike
// however they are started (ctest, scripts/test or by hand): AddressSanitizer's options, and
// LeakSanitizer's suppressions for memory that system libraries keep for the life of the
// process (never our own code). ASAN_OPTIONS in the environment still overrides the options.

// The check for stack use after return, which GCC's AddressSanitizer leaves off by default.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libGLX\n"
         "leak:libEGL\n";
}
