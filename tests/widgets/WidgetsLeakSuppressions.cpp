// Under LeakSanitizer: fontconfig keeps a few blocks of its process-wide cache until exit, which
// the sanitizer reports as leaks of every test that draws text. They are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
