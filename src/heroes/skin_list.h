#pragma once
// A hero's skins as the skin panel lists them: the names, the picture files of each skin in
// ProgramDir, and fetching the pictures that are missing from the product site.
//
// The hero key names the picture files and their addresses: a key that is no plain name
// (CheckHeroKey, heroes/hero_views.h) has no pictures, and nothing here reads or writes a file
// for it.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/picture_cache.h"

namespace talvane {

// The skin names, skin n being entry n (from 1): the record's skin names field, extended by the
// hero's extra skin names (ExtraSkinNames, within the bounds of BoundedExtraSkinNames) when
// ConfigSection names the key anywhere (letter case ignored), the whole split at "-". So a block
// that starts with "-" adds names, and one that does not glues its first name onto the last of
// the field.
std::vector<std::string> SkinNameList(std::string_view skinNamesField, std::string_view configSection,
                                      std::string_view key);

// ProgramDir\x\<key>_<skin − 1>.jpg and ProgramDir\d\<key>_Splash_<skin − 1>.jpg, skin from 1;
// CheckHeroKey's failure for a key that is no plain name.
Result<std::string> SkinThumbnailPath(std::string_view programDir, std::string_view key, int skin);
Result<std::string> SkinSplashPath(std::string_view programDir, std::string_view key, int skin);

// Where the product site keeps skin pictures: its address followed by "html/yxpic/".
std::string SkinPictureBase(std::string_view productSite);

// The addresses of a skin's pictures under that base: <key>_<n>.jpg and <key>_Splash_<n>.jpg, for
// a plain key.
std::string SkinThumbnailAddress(std::string_view pictureBase, std::string_view key, int skin);
std::string SkinSplashAddress(std::string_view pictureBase, std::string_view key, int skin);

// One skin's two pictures.
struct SkinPictures {
  CachedPicture thumbnail, splash;
};

// Skin `skin`'s thumbnail, then its splash, each from its file or fetched and cached as
// net/picture_cache.h tells (a failed fetch is asked again only after kFailedPictureRetry). Each
// picture is looked at on its own: a thumbnail in place does not keep a missing splash from being
// fetched. Fails, touching no file and asking nothing, for a key that is no plain name.
Result<SkinPictures> LoadSkinPictures(std::string_view programDir, std::string_view key, int skin,
                                      std::string_view pictureBase, const PictureFetch& fetch,
                                      std::stop_token stop = {},
                                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace talvane
