// SPDX-License-Identifier: MIT
// A locale that writes and reads numbers with a decimal comma, for the tests
// that show that nothing the programs and the library write or read depends
// on the locale a process has set (a program that embeds the library, or
// Python's locale.setlocale, may set any).
//
// An installed locale (de_DE.UTF-8 and the like) is taken as it is. Where
// none is, de_DE.UTF-8 is generated with localedef into COMMA_LOCALE_FOLDER
// (a folder of the build) and found through LOCPATH; the machine's locales
// are never changed. Where that fails too (no localedef, or no locale
// sources: Debian package locales), reason() says so and the test skips.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef KAV_COMMA_LOCALE_FOLDER
#error "KAV_COMMA_LOCALE_FOLDER names the folder of the build that a generated locale goes into"
#endif

extern char** environ;

namespace kav::support {

inline constexpr const char* COMMA_LOCALE_FOLDER = KAV_COMMA_LOCALE_FOLDER;
inline constexpr const char* GENERATED_COMMA_LOCALE = "de_DE.UTF-8";

// Makes a decimal-comma locale the C and the C++ global locale for the length
// of a scope, and the classic "C" locale again at its end.
class CommaLocale {
 public:
  CommaLocale() {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
      if (take(name)) return;
    }
    if (!generated()) {
      reason_ = std::string("no decimal-comma locale is installed, and localedef could not generate ") +
                GENERATED_COMMA_LOCALE + " into " + COMMA_LOCALE_FOLDER +
                " (its sources come with the Debian package locales)";
      return;
    }
    ::setenv("LOCPATH", COMMA_LOCALE_FOLDER, 1);
    if (!take(GENERATED_COMMA_LOCALE)) {
      reason_ = std::string("the locale that localedef generated in ") + COMMA_LOCALE_FOLDER +
                " cannot be set, or has no decimal comma";
    }
  }
  ~CommaLocale() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }
  const std::string& name() const { return name_; }

 private:
  // Sets the locale when it exists and writes a decimal comma.
  bool take(const char* name) {
    try {
      std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
      return false;
    }
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
      std::locale::global(std::locale::classic());
      return false;
    }
    name_ = name;
    return true;
  }

  // The locale in the build's folder, generated once: into a folder of this
  // process, then renamed into place, so that tests running at once never
  // see half a locale.
  static bool generated() {
    namespace fs = std::filesystem;
    const fs::path folder = COMMA_LOCALE_FOLDER;
    const fs::path target = folder / GENERATED_COMMA_LOCALE;
    std::error_code error;
    if (fs::is_directory(target, error)) return true;
    fs::create_directories(folder, error);
    const fs::path partial =
        folder / (std::string(GENERATED_COMMA_LOCALE) + ".part" + std::to_string(::getpid()));
    std::string output = partial.string();
    const char* arguments[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "localedef", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
      return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // -c writes the locale despite warnings, which alone give exit status 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 ||
        !fs::is_regular_file(partial / "LC_NUMERIC", error)) {
      fs::remove_all(partial, error);
      return false;
    }
    fs::rename(partial, target, error);
    if (error) fs::remove_all(partial, error);  // another test put its copy in place first
    return fs::is_directory(target, error);
  }

  std::string reason_;
  std::string name_;
};

}  // namespace kav::support
