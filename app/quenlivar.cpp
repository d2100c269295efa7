// The program's entry. Loading Qt and the window's code takes a while (tens
// of milliseconds on a busy machine), and a termination signal that came in
// the meantime would end the program before it could answer it. So this
// executable needs nothing but the C library: it holds the termination
// signals back, then loads the program proper (programmain.cpp), which it
// carries inside itself, and runs it. The program takes the signals over at
// once, one that came meanwhile included, and ends cleanly on it.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

// The program proper, its bytes (programimage.S).
extern "C" const unsigned char kProgramImage[];
extern "C" const unsigned char kProgramImageEnd[];

namespace {

// The program proper as a file of this process's own, or -1.
int ProgramFile() {
  const int file = ::memfd_create("quenlivar-program", MFD_CLOEXEC);
  if (file < 0) return -1;
  for (const unsigned char* at = kProgramImage; at < kProgramImageEnd;) {
    const ssize_t written = ::write(file, at, size_t(kProgramImageEnd - at));
    if (written <= 0) {
      ::close(file);
      return -1;
    }
    at += written;
  }
  return file;
}

}  // namespace

int main(int argc, char* argv[]) {
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  sigaddset(&termination, SIGINT);
  sigaddset(&termination, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &termination, nullptr);

  const int file = ProgramFile();
  if (file < 0) {
    std::perror("Quenlivar");
    return 1;
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
  void* program = ::dlopen(path, RTLD_LAZY);
  ::close(file);
  using Entry = int (*)(int, char**);
  const auto entry = program ? reinterpret_cast<Entry>(::dlsym(program, "QuenlivarMain")) : nullptr;
  if (entry == nullptr) {
    std::fprintf(stderr, "Quenlivar: %s\n", ::dlerror());
    return 1;
  }
  return entry(argc, argv);
}
