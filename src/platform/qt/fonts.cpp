#include "internal/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <map>

namespace talvane::qt {
namespace {

// The font database takes long to say that a family is missing, and every fill of a list asks
// again; the program installs no fonts, so the first answer holds.
QString ResolveFamily(const QString& wanted) {
  if (wanted.isEmpty()) return QApplication::font().family();
  static std::map<QString, bool> installed;
  auto [known, added] = installed.try_emplace(wanted, false);
  if (added) known->second = QFontDatabase::hasFamily(wanted);
  return known->second ? wanted : QApplication::font().family();
}

}  // namespace

// Windows point sizes are a third larger in pixels on the 96-dpi desktop; fixing the pixel size
// keeps them independent of the X server's dpi.
QFont MakeFont(const QString& wanted, int pointSize) {
  QFont font(ResolveFamily(wanted));
  font.setPixelSize(std::max(1, (pointSize * 96 + 36) / 72));
  return font;
}

}  // namespace talvane::qt
