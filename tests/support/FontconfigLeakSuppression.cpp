// Fontconfig keeps its parsed configuration and font patterns in process-wide caches
// that it never frees; LeakSanitizer would report them at exit in every test that draws
// text. Only that library's allocations are suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
