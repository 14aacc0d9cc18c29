// The command line and the standard streams on Windows.
//
// The program prints UTF-8 through the C library. Where an output is a file or a pipe the bytes
// go there unchanged (in binary mode: "\n" stays "\n"). Where it is a console, the stream is
// carried by a pipe to a thread that hands the text to the console as UTF-16 (WriteConsoleW), so
// it shows in the console's own characters whatever its code page.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h stands on its types.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/standard_streams.h"
#include "platform/windows/wide_text.h"

namespace talvane {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// One console output: the pipe its C stream now writes to, and the thread that empties it.
class ConsolePump {
 public:
  ConsolePump(int fd, HANDLE console) : fd_(fd) {
    // The stream's descriptor is about to be moved onto the pipe, which closes the console's
    // handle with it: the pump writes through a handle of its own.
    if (!DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &console_, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return;
    }
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) return;
    const int writeFd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
    if (writeFd < 0 || _dup2(writeFd, fd) != 0) {
      if (writeFd >= 0)
        _close(writeFd);
      else
        CloseHandle(write);
      CloseHandle(read);
      return;
    }
    _close(writeFd);  // the stream's own descriptor holds the pipe now
    read_ = read;
    thread_ = std::thread([this] { Run(); });
  }

  // Everything written so far reaches the console; the stream writes to nothing afterwards.
  void Finish() {
    if (!thread_.joinable()) return;
    _close(fd_);  // the pipe's last writer: the thread reads to its end
    thread_.join();
    CloseHandle(read_);
  }

 private:
  void Run() {
    std::string pending;  // the start of a character split between two reads
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      pending.append(buffer, got);
      size_t whole = pending.size();
      // A UTF-8 character is complete unless its lead byte is among the last three bytes.
      for (size_t back = 1; back <= 3 && back <= pending.size(); ++back) {
        const auto byte = static_cast<unsigned char>(pending[pending.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) whole = pending.size() - back;
        break;
      }
      Show(std::string_view(pending).substr(0, whole));
      pending.erase(0, whole);
    }
    Show(pending);
  }

  void Show(std::string_view utf8) {
    const std::wstring wide = WideFromUtf8(utf8);
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const DWORD part = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(console_, wide.data() + done, part, &written, nullptr) || written == 0) return;
      done += written;
    }
  }

  int fd_;
  HANDLE console_ = nullptr;
  HANDLE read_ = nullptr;
  std::thread thread_;
};

struct Pumps {
  std::once_flag finished;
  std::unique_ptr<ConsolePump> output, error;
  void Finish() {
    std::call_once(finished, [this] {
      std::fflush(stdout);
      std::fflush(stderr);
      if (output) output->Finish();
      if (error) error->Finish();
    });
  }
};

Pumps& ThePumps() {
  static Pumps* pumps = new Pumps;  // kept to the very end: exit's handlers still use it
  return *pumps;
}

// A standard handle the caller left closed is held by the null device, so that no file the
// command opens takes the stream's place.
void HoldIfClosed(int fd, DWORD which, const wchar_t* mode) {
  const HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && _get_osfhandle(fd) != -1) return;
  FILE* held = nullptr;
  _wfreopen_s(&held, L"NUL", mode, fd == 0 ? stdin : fd == 1 ? stdout : stderr);
}

}  // namespace

std::vector<std::string> CommandArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  if (wide) LocalFree(wide);
  return arguments;
}

StandardStreams::StandardStreams() {
  HoldIfClosed(0, STD_INPUT_HANDLE, L"r");
  HoldIfClosed(1, STD_OUTPUT_HANDLE, L"w");
  HoldIfClosed(2, STD_ERROR_HANDLE, L"w");
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  Pumps& pumps = ThePumps();
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  const HANDLE error = reinterpret_cast<HANDLE>(_get_osfhandle(2));
  if (IsConsole(output)) pumps.output = std::make_unique<ConsolePump>(1, output);
  if (IsConsole(error)) pumps.error = std::make_unique<ConsolePump>(2, error);
  std::atexit([] { ThePumps().Finish(); });
}

StandardStreams::~StandardStreams() { ThePumps().Finish(); }

bool StandardInputIsTerminal() { return IsConsole(reinterpret_cast<HANDLE>(_get_osfhandle(0))); }

}  // namespace talvane
