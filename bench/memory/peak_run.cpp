// peak_run FILE PROGRAM [ARGUMENTS...]: runs PROGRAM as a child of its own,
// passes termination signals on to it, and once it ended writes its peak
// resident size (VmHWM, in bytes) to FILE and ends with its exit status.
// The peak a process reports includes the memory of the process it was
// started from (its start shares that memory until the exec): started
// from this small program, the peak is the program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace {

volatile pid_t gChild = -1;

void PassOn(int signal) {
  if (gChild > 0) ::kill(gChild, signal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run FILE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = PassOn;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  if (child < 0) return 2;
  gChild = child;
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 2;
  std::fprintf(out, "%lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
