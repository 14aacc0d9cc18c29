#pragma once
// Message boxes and the folder and file choosers: how each is made and how its answer is read once it has
// finished. The toolkit runs them, modally on the UI thread.

#include <QDialog>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/toolkit.h"

namespace talvane::qt {

// Plain text (a "\r\n" is a line break), captions "确定" or "是"/"否" without icons, the question
// mark for YesNoQuestion; an empty title reads "信息：".
QDialog* MakeMessageBox(std::string_view text, std::string_view title, MessageBoxKind kind, QWidget* owner);
MessageAnswer MessageBoxAnswer(QDialog* box, int code);

// Qt's own folder dialog (it takes the skin), folders only.
QDialog* MakeFolderChooser(std::string_view prompt, QWidget* owner);
// Qt's own file dialog (object name "fileChooser"), opening in the user's downloads folder when
// there is one, showing the files `filter` names first and every file as the other choice of its
// filter box; one existing file chosen: by a click, or by a full path typed into its name box and
// Enter.
QDialog* MakeFileChooser(std::string_view title, const FileFilter& filter, QWidget* owner);
// The chosen folder or file as a GBK program path, or the empty text.
std::string ChosenPath(QDialog* chooser, int code);

}  // namespace talvane::qt
