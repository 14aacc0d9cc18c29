#include "tests/support/program_run.h"

#include <windows.h>

#include <thread>

// A program starts through CreateProcessW with one command line, which it splits again as the C
// runtime does (CommandLineToArgvW): each argument is quoted by those rules so that spaces, quotes
// and trailing backslashes reach it unchanged. Its standard handles are pipes and the null device,
// the only handles it inherits; its environment is this process's, as a Unicode block, so that a
// variable a test set (ScopedEnv) reaches it whatever its letters.

namespace talvane::testing {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      // Before the closing quote every backslash is doubled, so none of them escapes it.
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += argument[i];
  }
  line += L'"';
}

std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  return line;
}

std::wstring EnvironmentBlock() {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  if (strings == nullptr) return block;
  const wchar_t* end = strings;
  while (*end) end += wcslen(end) + 1;
  block.assign(strings, static_cast<size_t>(end - strings) + 1);
  FreeEnvironmentStringsW(strings);
  return block;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;  // the child's end, inheritable
  bool Make() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return true;
  }
  void CloseWrite() {
    if (write) CloseHandle(write);
    write = nullptr;
  }
};

HANDLE NullInput() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// Starts the program with the three handles as its standard ones; the process handle, or null.
HANDLE Start(const std::vector<std::string>& argv, HANDLE input, HANDLE output, HANDLE error) {
  if (argv.empty()) return nullptr;
  HANDLE inherited[3] = {input, output, error};
  const DWORD count = output == error ? 2 : 3;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return nullptr;
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, count * sizeof(HANDLE),
                            nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = error;
  std::wstring line = CommandLine(argv);
  std::wstring environment = EnvironmentBlock();
  const std::wstring program = Wide(argv[0]);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                     environment.empty() ? nullptr : environment.data(), nullptr, &startup.StartupInfo, &process);
  DeleteProcThreadAttributeList(attributes);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

void Drain(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

ProgramResult Run(const std::vector<std::string>& argv, bool errorsApart, std::chrono::milliseconds limit) {
  ProgramResult result;
  Pipe out, err;
  const HANDLE input = NullInput();
  if (input == INVALID_HANDLE_VALUE) return result;
  if (!out.Make() || (errorsApart && !err.Make())) {
    CloseHandle(input);
    return result;
  }
  // Without its own pipe the program's standard error is the tests' own, as on Linux.
  const HANDLE error = errorsApart ? err.write : GetStdHandle(STD_ERROR_HANDLE);
  HANDLE inheritableError = nullptr;
  if (!errorsApart) {
    DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &inheritableError, 0, TRUE, DUPLICATE_SAME_ACCESS);
  }
  const HANDLE process = Start(argv, input, out.write, errorsApart ? err.write : inheritableError);
  CloseHandle(input);
  out.CloseWrite();
  err.CloseWrite();
  if (inheritableError) CloseHandle(inheritableError);
  if (process == nullptr) {
    CloseHandle(out.read);
    if (err.read) CloseHandle(err.read);
    result.exitCode = 127;
    return result;
  }
  // Both pipes are drained together, so a program filling one never waits on the other.
  std::thread errors;
  if (errorsApart) errors = std::thread([&] { Drain(err.read, result.err); });
  std::thread output([&] { Drain(out.read, result.out); });
  const DWORD wait = limit.count() < 0 ? INFINITE : static_cast<DWORD>(limit.count());
  bool killed = false;
  if (WaitForSingleObject(process, wait) == WAIT_TIMEOUT) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    killed = true;
  }
  output.join();
  if (errors.joinable()) errors.join();
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  CloseHandle(out.read);
  if (err.read) CloseHandle(err.read);
  result.exitCode = killed ? kKilledAtLimit : static_cast<int>(code);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  return Run(argv, false, std::chrono::milliseconds(-1));
}

ProgramResult RunProgramWithErrors(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  return Run(argv, true, limit);
}

ProgramResult RunProgramOnTerminal(const std::vector<std::string>&, const std::string&, const std::string&,
                                   std::chrono::milliseconds) {
  // No pseudo-console here: a test that runs a program on a terminal is one of Linux's.
  ProgramResult result;
  result.err = "RunProgramOnTerminal: not on this system";
  return result;
}

RunningServer::RunningServer(const std::vector<std::string>& argv) {
  Pipe out;
  const HANDLE input = NullInput();
  if (input == INVALID_HANDLE_VALUE || !out.Make()) return;
  HANDLE error = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &error, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  const HANDLE process = Start(argv, input, out.write, error);
  CloseHandle(input);
  out.CloseWrite();
  if (error) CloseHandle(error);
  if (process == nullptr) {
    CloseHandle(out.read);
    return;
  }
  process_ = reinterpret_cast<std::intptr_t>(process);
  output_ = reinterpret_cast<std::intptr_t>(out.read);
  char c;
  DWORD n = 0;
  while (ReadFile(out.read, &c, 1, &n, nullptr) && n == 1 && c != '\n') firstLine_ += c;
  if (!firstLine_.empty() && firstLine_.back() == '\r') firstLine_.pop_back();
}

RunningServer::~RunningServer() {
  if (process_ != -1) {
    const auto process = reinterpret_cast<HANDLE>(process_);
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  if (output_ != -1) CloseHandle(reinterpret_cast<HANDLE>(output_));
}

}  // namespace talvane::testing
