#pragma once
// Between the toolkit's values and Qt's: GBK texts and Unicode, rectangles, colours, pictures; and
// how a widget reports an event to the toolkit.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "platform/toolkit.h"
#include "text/encoding.h"

namespace talvane::qt {

// What a widget calls to raise an event of its own control; the toolkit passes it to the handler.
using Raiser = std::function<void(EventKind, int)>;

inline QString ToQt(std::string_view gbk) { return QString::fromUtf8(GbkToUtf8(gbk)); }
inline std::string FromQt(const QString& text) { return Utf8ToGbk(text.toUtf8().toStdString()); }

inline QColor ToQColor(const Rgba& c) { return QColor(c.red, c.green, c.blue, c.alpha); }
inline Rect ToRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }
inline QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Bytes that are no picture give the null image, which paints nothing.
inline QImage DecodeImage(std::string_view bytes) {
  QImage image;
  if (!bytes.empty()) image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

}  // namespace talvane::qt
