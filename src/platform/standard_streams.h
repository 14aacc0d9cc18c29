#pragma once
// The command line and the three standard streams of a command-line program (talvane-cli).
//
// Its arguments and everything it prints are UTF-8. Where standard output or error is a file or a
// pipe, the bytes go there as they are; on a Windows console they are shown in the console's own
// characters (the console is handed UTF-16, whatever its code page).

#include <string>
#include <vector>

namespace talvane {

// The arguments after the program's name, as UTF-8: on Linux as given, on Windows from the
// process's own (UTF-16) command line.
std::vector<std::string> CommandArguments(int argc, char** argv);

// Readies the standard streams for the lifetime of the object, made first in main. A stream that
// the caller closed is held by the null device, opened for the other direction: the files a
// command opens then never take its place, so no output meant for the terminal lands in a package
// list or the hero table, and a write to a closed output still fails, as the command's end reports.
// At its end (or at exit) everything printed has reached its stream.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
};

// Whether standard input is a terminal (a console on Windows): a question may be asked there.
bool StandardInputIsTerminal();

}  // namespace talvane
