#pragma once
// Between the toolkit's values and Qt's: GBK texts and Unicode, rectangles, colours; and how a
// widget reports an event to the toolkit. Pictures are decoded in decode_images.h.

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

}  // namespace talvane::qt
