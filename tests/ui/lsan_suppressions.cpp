// fontconfig keeps its caches for the life of the process, and Qt's font database never frees them; the leak
// checker of the sanitizer build would report them at every exit of a test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
