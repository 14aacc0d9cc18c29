#pragma once
// The web view: a Qt WebEngine view on the skin's background, which only navigates. Its own file
// keeps WebEngine's headers out of the rest of the back-end.

#include <QString>
#include <QWidget>

#include "convert.h"

namespace talvane::qt {

QWidget* MakeWebView(QWidget* parent, Raiser raise);
// Does nothing for a widget that is no web view.
void NavigateWebView(QWidget* view, const QString& address);

}  // namespace talvane::qt
