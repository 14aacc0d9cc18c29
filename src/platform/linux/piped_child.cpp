/*
 * Spawns a program whose standard output goes into a new pipe and whose input and errors go to
 * /dev/null. The signal mask from ChildSignalMask is set for it in place of the caller's. A failed
 * pipe2 or spawn comes back as its errno in `error`; on success `output` holds the read end.
 */
#include "platform/linux/piped_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/termination_signal_set.h"

namespace talvane {

PipedChild StartPipedChild(const char* path, char* const argv[], char* const envp[], bool searchPath) {
  PipedChild child;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    child.error = errno;
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const sigset_t mask = ChildSignalMask();
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int spawned = searchPath ? posix_spawnp(&child.pid, path, &actions, &attributes, argv, envp)
                                 : posix_spawn(&child.pid, path, &actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed in every case, so a reader sees end of file once the child,
  // the only holder left, exits.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    child.pid = -1;
    child.error = spawned;
    return child;
  }
  child.output = out[0];
  return child;
}

}  // namespace talvane
