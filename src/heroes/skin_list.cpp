#include "heroes/skin_list.h"

#include "heroes/hero_views.h"
#include "remote/remote_config.h"
#include "text/marker_text.h"

namespace talvane {

std::vector<std::string> SkinNameList(std::string_view skinNamesField, std::string_view configSection,
                                      std::string_view key) {
  if (FindText(configSection, key, 1, /*ignoreCase=*/true) == -1) return SplitText(skinNamesField, "-");
  return SplitText(JoinText(skinNamesField, BoundedExtraSkinNames(configSection, key)), "-");
}

Result<std::string> SkinThumbnailPath(std::string_view programDir, std::string_view key, int skin) {
  if (Status plain = CheckHeroKey(key); !plain) return plain.failure();
  return JoinText(programDir, "\\x\\", key, "_", std::to_string(skin - 1), ".jpg");
}

Result<std::string> SkinSplashPath(std::string_view programDir, std::string_view key, int skin) {
  if (Status plain = CheckHeroKey(key); !plain) return plain.failure();
  return JoinText(programDir, "\\d\\", key, "_Splash_", std::to_string(skin - 1), ".jpg");
}

std::string SkinPictureBase(std::string_view productSite) { return JoinText(productSite, "html/yxpic/"); }

std::string SkinThumbnailAddress(std::string_view pictureBase, std::string_view key, int skin) {
  return JoinText(pictureBase, key, "_", std::to_string(skin - 1), ".jpg");
}

std::string SkinSplashAddress(std::string_view pictureBase, std::string_view key, int skin) {
  return JoinText(pictureBase, key, "_Splash_", std::to_string(skin - 1), ".jpg");
}

Result<SkinPictures> LoadSkinPictures(std::string_view programDir, std::string_view key, int skin,
                                      std::string_view pictureBase, const PictureFetch& fetch, std::stop_token stop,
                                      std::chrono::system_clock::time_point now) {
  const Result<std::string> thumbnail = SkinThumbnailPath(programDir, key, skin);
  if (!thumbnail) return thumbnail.failure();
  const Result<std::string> splash = SkinSplashPath(programDir, key, skin);
  SkinPictures pictures;
  pictures.thumbnail = LoadCachedPicture(*thumbnail, SkinThumbnailAddress(pictureBase, key, skin), fetch, stop, now);
  pictures.splash = LoadCachedPicture(*splash, SkinSplashAddress(pictureBase, key, skin), fetch, stop, now);
  return pictures;
}

}  // namespace talvane
