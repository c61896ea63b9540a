// SPDX-License-Identifier: MIT
// A test helper preloaded into the program (LD_PRELOAD): the process stops
// itself (SIGSTOP) when it flushes a file to disk, that is, after an output
// has been written into its temporary file and before it is renamed into
// place. The fault tests then deliver a signal at exactly that moment and
// let the process go on. The program itself holds no test hook.
#include <dlfcn.h>
#include <signal.h>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real_fsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  ::raise(SIGSTOP);
  return real_fsync(fd);
}
