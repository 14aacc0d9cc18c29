/*
 * Holds a StandardStreams for the whole run and returns cli::Main's exit code for the converted
 * arguments.
 */
#include "cli/command.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  const talvane::StandardStreams streams;
  const std::vector<std::string> arguments = talvane::CommandArguments(argc, argv);
  return talvane::cli::Main(talvane::cli::Args(arguments.begin(), arguments.end()));
}
