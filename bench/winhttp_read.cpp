// A bare WinHTTP download: one GET and a loop of reads into a file, with none of the transport's
// bounds, decoding or progress. It is the yardstick of what WinHTTP itself costs on this system
// (bench/download_windows.sh), and its options take the read loop apart:
//
//   winhttp_read URL FILE [--buffer BYTES] [--query] [--async] [--read-buffer BYTES] [--trace]
//
// FILE "NUL" writes nothing. --buffer is the size of each read (1 MiB unless given); --query asks
// WinHttpQueryDataAvailable before every read and reads no more than it answers; --async opens the
// session asynchronously and waits for each step on an event, as the transport does; --read-buffer
// sets WINHTTP_OPTION_READ_BUFFER_SIZE; --trace prints each read's size and time. Prints the bytes
// and seconds of the body.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD bytes = 0;
  DWORD error = 0;
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* step = reinterpret_cast<Step*>(context);
  if (!step) return;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      step->bytes = 0;
      SetEvent(step->wake);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      step->bytes = *static_cast<DWORD*>(info);
      SetEvent(step->wake);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      step->bytes = length;
      SetEvent(step->wake);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      step->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
      SetEvent(step->wake);
      break;
    default:
      break;
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "winhttp_read: %s failed: %lu\n", what, GetLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: winhttp_read URL FILE [--buffer BYTES] [--query] [--async] [--read-buffer BYTES] [--trace]\n");
    return 2;
  }
  std::size_t bufferSize = 1 << 20;
  bool query = false, async = false, trace = false;
  DWORD readBuffer = 0;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--buffer") && i + 1 < argc) bufferSize = std::strtoul(argv[++i], nullptr, 10);
    if (!std::strcmp(argv[i], "--read-buffer") && i + 1 < argc) readBuffer = std::strtoul(argv[++i], nullptr, 10);
    if (!std::strcmp(argv[i], "--query")) query = true;
    if (!std::strcmp(argv[i], "--async")) async = true;
    if (!std::strcmp(argv[i], "--trace")) trace = true;
  }
  const std::string url = argv[1];
  const std::wstring wideUrl(url.begin(), url.end());
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts)) return Fail("WinHttpCrackUrl");
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);

  const bool discard = !std::strcmp(argv[2], "NUL");
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!discard) {
    file = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("CreateFile");
  }

  HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                  async ? WINHTTP_FLAG_ASYNC : 0);
  if (!session) return Fail("WinHttpOpen");
  HINTERNET connection = WinHttpConnect(session, host.c_str(), parts.nPort, 0);
  if (!connection) return Fail("WinHttpConnect");
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (!request) return Fail("WinHttpOpenRequest");
  if (readBuffer && !WinHttpSetOption(request, WINHTTP_OPTION_READ_BUFFER_SIZE, &readBuffer, sizeof readBuffer)) {
    std::fprintf(stderr, "winhttp_read: WINHTTP_OPTION_READ_BUFFER_SIZE refused: %lu\n", GetLastError());
  }
  Step step;
  if (async && WinHttpSetStatusCallback(request, &OnStatus, WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS, 0) ==
                   WINHTTP_INVALID_STATUS_CALLBACK) {
    return Fail("WinHttpSetStatusCallback");
  }
  // In the asynchronous mode every call returns at once and its end comes through the callback.
  const auto Await = [&]() -> bool {
    if (!async) return true;
    WaitForSingleObject(step.wake, INFINITE);
    return step.error == 0;
  };
  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0,
                          reinterpret_cast<DWORD_PTR>(&step)) ||
      !Await()) {
    return Fail("WinHttpSendRequest");
  }
  if (!WinHttpReceiveResponse(request, nullptr) || !Await()) return Fail("WinHttpReceiveResponse");

  const auto start = std::chrono::steady_clock::now();
  std::vector<char> buffer(bufferSize);
  long long total = 0;
  for (;;) {
    DWORD want = static_cast<DWORD>(buffer.size());
    if (query) {
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request, async ? nullptr : &available) || !Await()) {
        return Fail("WinHttpQueryDataAvailable");
      }
      if (async) available = step.bytes;
      if (available == 0) break;
      want = std::min<DWORD>(want, available);
    }
    DWORD got = 0;
    if (!WinHttpReadData(request, buffer.data(), want, async ? nullptr : &got) || !Await()) {
      return Fail("WinHttpReadData");
    }
    if (async) got = step.bytes;
    if (got == 0) break;
    total += got;
    if (trace) {
      const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.3f s: %lu bytes\n", at, got);
    }
    DWORD written = 0;
    if (!discard && (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got)) {
      return Fail("WriteFile");
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld bytes in %.3f s\n", total, seconds);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  if (!discard) CloseHandle(file);
  return 0;
}
