#pragma once
// The fonts the program asks for by name and Windows point size, as Qt fonts.

#include <QFont>
#include <QString>

namespace talvane::qt {

// The family `wanted` when it is installed, else the program's own face; `pointSize` in Windows
// points, made a pixel size as the 96-dpi desktop the layouts were made for shows it. On the UI
// thread only.
QFont MakeFont(const QString& wanted, int pointSize);

}  // namespace talvane::qt
