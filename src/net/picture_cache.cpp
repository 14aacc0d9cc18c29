/*
 * Gives a picture from its cache file, or fetches it and writes it there. A fetch that brings no
 * picture leaves a ".failed" note holding the failure time in whole seconds, and the fetch is held
 * off until kFailedPictureRetry has passed. The checks run in a fixed order: cached bytes, then
 * the note, then the address and fetch function, then the stop token before and after the fetch.
 * After that the fetched bytes are tested, the file is written and the note is removed.
 */
#include "net/picture_cache.h"

#include <charconv>
#include <optional>

#include "platform/files.h"
#include "platform/log.h"
#include "text/encoding.h"
#include "text/marker_text.h"

namespace talvane {
namespace {

using Clock = std::chrono::system_clock;

// Seconds since the clock's epoch, the unit that notes are written and compared in.
std::int64_t SecondsOf(Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// The time a note holds (whole seconds since 1970, as written by NoteFailure); none for a note
// that is missing or holds anything else.
std::optional<std::int64_t> NotedFailure(std::string_view notePath) {
  const std::string text = ReadFileText(notePath);
  std::int64_t seconds = 0;
  // from_chars stops at the note's trailing newline. An empty note, or one that begins with no
  // digits, gives none.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return seconds;
}

bool HeldOff(std::string_view notePath, Clock::time_point now) {
  const std::optional<std::int64_t> failed = NotedFailure(notePath);
  if (!failed) return false;
  const std::int64_t since = SecondsOf(now) - *failed;
  // For example, a failure noted at 1000 with now at 4600 gives since 3600, below 21600, so the
  // picture is held off. A negative since means the clock was put back, and nothing is held off.
  return since >= 0 && since < std::chrono::duration_cast<std::chrono::seconds>(kFailedPictureRetry).count();
}

void NoteFailure(std::string_view notePath, Clock::time_point now) {
  // A note that cannot be written is only logged, so the next load asks again.
  if (Status written = WriteFileWhole(notePath, std::to_string(SecondsOf(now)) + "\n"); !written) {
    LogLine("pictures: cannot note a failed fetch in " + GbkToUtf8(notePath) + ": " + written.reason());
  }
}

}  // namespace

bool IsPictureBytes(std::string_view bytes) {
  return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n");
}

std::string FailedPictureNotePath(std::string_view picturePath) { return JoinText(picturePath, ".failed"); }

CachedPicture LoadCachedPicture(std::string_view path, std::string_view url, const PictureFetch& fetch,
                                std::stop_token stop, Clock::time_point now) {
  CachedPicture picture;
  if (std::string cached = ReadFileBytes(path); IsPictureBytes(cached)) {
    picture.source = PictureSource::Cache;
    picture.bytes = std::move(cached);
    return picture;
  }
  const std::string note = FailedPictureNotePath(path);
  if (HeldOff(note, now)) {
    picture.source = PictureSource::HeldOff;
    return picture;
  }
  if (url.empty() || !fetch) {
    picture.source = PictureSource::Failed;
    return picture;
  }
  // A stop here returns the default Stopped source with no bytes.
  if (stop.stop_requested()) return picture;
  std::string bytes = fetch(url, stop);
  // A fetch cut short by a stop is no answer: nothing is written, and the next load asks again.
  if (stop.stop_requested()) return picture;
  if (!IsPictureBytes(bytes)) {
    // An empty answer is not logged, but it is still noted as a failure.
    if (!bytes.empty()) LogLine("pictures: " + GbkToUtf8(LoggedUrl(url)) + " answered with no picture");
    NoteFailure(note, now);
    picture.source = PictureSource::Failed;
    return picture;
  }
  if (Status written = WriteFileWhole(path, bytes); !written) {
    LogLine("pictures: cannot cache " + GbkToUtf8(path) + ": " + written.reason());
  }
  // The note is removed only once a picture has come, whether or not the cache write succeeded.
  if (FileExists(note)) {
    if (Status removed = DeleteFile(note); !removed) LogLine("pictures: " + removed.reason());
  }
  picture.source = PictureSource::Fetched;
  picture.bytes = std::move(bytes);
  return picture;
}

}  // namespace talvane
