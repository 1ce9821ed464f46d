// What the sanitizer builds must not report about the Qt and font libraries, which are not built with them.
//
// fontconfig keeps its caches for the life of the process, and Qt's font database never frees them; the leak
// checker would report them at every exit of a test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Qt's own threads (its thread pool, its event dispatcher) synchronise with locks the thread checker cannot
// see, since Qt is not built with it; a race report whose stack runs through Qt's libraries is one of those.
// A race in the program's own code, with no Qt frame, is still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libQt6Network.so\n";
}
