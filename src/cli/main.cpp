#include "cli/command.h"

int main(int argc, char** argv) { return talvane::cli::Main(talvane::cli::Args(argv + 1, argv + argc)); }
