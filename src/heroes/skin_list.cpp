#include "heroes/skin_list.h"

#include "platform/files.h"
#include "remote/remote_config.h"
#include "text/marker_text.h"

namespace talvane {

std::vector<std::string> SkinNameList(std::string_view skinNamesField, std::string_view configSection,
                                      std::string_view key) {
  if (FindText(configSection, key, 1, /*ignoreCase=*/true) == -1) return SplitText(skinNamesField, "-");
  return SplitText(JoinText(skinNamesField, ExtraSkinNames(configSection, key)), "-");
}

std::string SkinThumbnailPath(std::string_view programDir, std::string_view key, int skin) {
  return JoinText(programDir, "\\x\\", key, "_", std::to_string(skin - 1), ".jpg");
}

std::string SkinSplashPath(std::string_view programDir, std::string_view key, int skin) {
  return JoinText(programDir, "\\d\\", key, "_Splash_", std::to_string(skin - 1), ".jpg");
}

std::string SkinPictureBase(std::string_view productSite) { return JoinText(productSite, "html/yxpic/"); }

std::string SkinThumbnailAddress(std::string_view pictureBase, std::string_view key, int skin) {
  return JoinText(pictureBase, key, "_", std::to_string(skin - 1), ".jpg");
}

std::string SkinSplashAddress(std::string_view pictureBase, std::string_view key, int skin) {
  return JoinText(pictureBase, key, "_Splash_", std::to_string(skin - 1), ".jpg");
}

bool FetchMissingSkinPictures(std::string_view programDir, std::string_view key, int skin, std::string_view pictureBase,
                              const PictureFetch& fetch) {
  const std::string thumbnail = SkinThumbnailPath(programDir, key, skin);
  if (FileExists(thumbnail)) return false;
  WriteFileWhole(thumbnail, fetch(SkinThumbnailAddress(pictureBase, key, skin)));
  WriteFileWhole(SkinSplashPath(programDir, key, skin), fetch(SkinSplashAddress(pictureBase, key, skin)));
  return true;
}

}  // namespace talvane
