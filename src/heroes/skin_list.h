#pragma once
// A hero's skins as the skin panel lists them: the names, the picture files of each skin in
// ProgramDir, and fetching the pictures that are missing from the product site.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// The skin names, skin n being entry n (from 1): the record's skin names field, extended by the
// hero's extra skin names (ExtraSkinNames) when ConfigSection names the key anywhere (letter case
// ignored), the whole split at "-". So a block that starts with "-" adds names, and one that does
// not glues its first name onto the last of the field.
std::vector<std::string> SkinNameList(std::string_view skinNamesField, std::string_view configSection,
                                      std::string_view key);

// ProgramDir\x\<key>_<skin − 1>.jpg and ProgramDir\d\<key>_Splash_<skin − 1>.jpg, skin from 1.
std::string SkinThumbnailPath(std::string_view programDir, std::string_view key, int skin);
std::string SkinSplashPath(std::string_view programDir, std::string_view key, int skin);

// Where the product site keeps skin pictures: its address followed by "html/yxpic/".
std::string SkinPictureBase(std::string_view productSite);

// The addresses of a skin's pictures under that base: <key>_<n>.jpg and <key>_Splash_<n>.jpg.
std::string SkinThumbnailAddress(std::string_view pictureBase, std::string_view key, int skin);
std::string SkinSplashAddress(std::string_view pictureBase, std::string_view key, int skin);

// The plain GET the pictures are fetched with: the body, empty when nothing came.
using PictureFetch = std::function<std::string(const std::string& url)>;

// For a skin whose thumbnail file is missing: fetches the thumbnail and then the splash, and writes
// each to its file whatever came back (an empty answer too, so it is never asked for again). A
// skin whose thumbnail exists is not fetched at all, even when its splash is missing. True when the
// skin's pictures were fetched.
bool FetchMissingSkinPictures(std::string_view programDir, std::string_view key, int skin, std::string_view pictureBase,
                              const PictureFetch& fetch);

}  // namespace talvane
