#pragma once
// A program started to be read from: its standard output into a pipe, its input and errors on the
// null device, and the signals the window program reads itself left to it, as any program has them.

#include <sys/types.h>

namespace talvane {

struct PipedChild {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output; the caller closes it
  int error = 0;    // errno of a start that failed (then pid is -1 and output closed)
};

// Starts `path` with `argv` and `envp` (both ending with a null pointer); with `searchPath` a bare
// name is looked up on PATH, as a shell would.
PipedChild StartPipedChild(const char* path, char* const argv[], char* const envp[], bool searchPath);

}  // namespace talvane
