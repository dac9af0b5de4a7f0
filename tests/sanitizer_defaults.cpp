// Compiled into every test, mutation and fuzz program: LeakSanitizer's suppressions for
// memory that system libraries keep for the life of the process (never our own code), so
// that the programs are clean however they are started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libGLX\n"
         "leak:libEGL\n";
}
