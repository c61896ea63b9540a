// SPDX-License-Identifier: MIT
// The C library keeps the search path of a locale loaded through LOCPATH for
// the life of the process (the allocation in __argz_add_sep is never freed),
// which LeakSanitizer reports at exit; the test binaries that switch locales
// tell it so. Only the sanitizer's runtime calls this.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}
