#pragma once
// What each system's back-end supplies to the code both systems share (the files of portable/):
// the few facts and calls that differ, so that the rules around them are written once.

#include <cstdint>
#include <filesystem>
#include <string>

namespace talvane {

// The user's own folder for the program's files, when the executable's folder cannot serve:
// $XDG_DATA_HOME/talvane (~/.local/share/talvane) on Linux, %LOCALAPPDATA%\Talvane on Windows.
std::filesystem::path UserDataFolder();

// Whether the program may make files in the folder.
bool CanWriteIn(const std::filesystem::path& folder);

// The folder of the log file; empty when the system names none that can be trusted (an unset or
// relative variable), and then nothing is logged.
std::filesystem::path LogFolder();

// The running program's name as a log line shows it ("talvane-cli"), and its process id.
std::string ProgramName();
std::uint64_t ProcessId();

// Appends one finished line to talvane.log in `folder` under the lock every process of the program
// takes on talvane.log.lock there: when the line would take the file past `sizeLimit`, the file
// becomes talvane.log.1 first. A lock that another process keeps is waited for about 2 s, and then
// the line is dropped; so is a line that cannot be written.
void AppendToLog(const std::filesystem::path& folder, const std::string& line, std::int64_t sizeLimit);

}  // namespace talvane
