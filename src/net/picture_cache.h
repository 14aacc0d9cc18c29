#pragma once
// The program folder's caches of pictures fetched from the publisher: the skins' thumbnails (x\)
// and splashes (d\), and each kind's pack previews. A picture is fetched once and read from its
// file from then on.
//
// A fetch that brings no picture (no answer, an error status, an empty body, or bytes that are no
// picture, such as an error page sent with status 200) writes nothing in the picture's place.
// Instead a note beside it, "<file>.failed", holds the time it failed, and the picture is not
// asked for again until kFailedPictureRetry has passed: a list opened again and again within a
// run does not ask each time, and a start on a later day asks again. A file that holds no picture
// (an empty file, or an error page an earlier version wrote) counts as missing.

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace talvane {

// Whether the bytes begin as a JPEG (FF D8 FF) or PNG (89 "PNG" CR LF 1A LF) file does.
bool IsPictureBytes(std::string_view bytes);

// How long a failed fetch keeps its picture from being asked for again.
inline constexpr std::chrono::hours kFailedPictureRetry{6};

// Fetches an address's bytes, ended early by `stop`; the empty text when there are none.
using PictureFetch = std::function<std::string(std::string_view url, std::stop_token stop)>;

// The note of a failed fetch of the picture at `picturePath`: "<picturePath>.failed".
std::string FailedPictureNotePath(std::string_view picturePath);

enum class PictureSource {
  Cache,    // the file held a picture
  Fetched,  // fetched now, and written to the file
  HeldOff,  // none: its last fetch failed less than kFailedPictureRetry ago, and nothing was asked
  Failed,   // none: no address, or asked and no picture came (the note written)
  Stopped,  // none: a stop came before or during the fetch, and nothing was written
};

struct CachedPicture {
  PictureSource source = PictureSource::Stopped;
  std::string bytes;  // the picture; empty for none
};

// The picture of `path` (a program path in a folder that exists): the file's bytes when they are a
// picture; else, unless a note says its last fetch failed less than kFailedPictureRetry before
// `now`, fetched from `url` and written to the file when it is a picture, or noted as failed when
// it is not. A picture fetched removes the note. A failure to write is logged; the picture fetched
// is still given. A note from a time after `now` (the clock was put back) holds nothing off.
CachedPicture LoadCachedPicture(std::string_view path, std::string_view url, const PictureFetch& fetch,
                                std::stop_token stop = {},
                                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace talvane
