// Message boxes and the folder and file choosers, and how the toolkit runs them: modally on the UI thread.
#include "internal/dialogs.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <filesystem>

#include "internal/qt_toolkit.h"
#include "platform/host_path.h"

namespace talvane::qt {

// The box is built but not run: RunDialog runs it and deletes it. Plain-text format stops the body
// from being read as markup.
QDialog* MakeMessageBox(std::string_view text, std::string_view title, MessageBoxKind kind, QWidget* owner) {
  QString body = ToQt(text);
  body.replace("\r\n", "\n");
  auto* box = new QMessageBox(owner);
  // An empty title gets a fixed caption.
  box->setWindowTitle(title.empty() ? QString::fromUtf8("信息：") : ToQt(title));
  box->setTextFormat(Qt::PlainText);
  box->setText(body);
  // An Ok box has one button, which answers both Enter and Escape. Any other kind gets Yes and No,
  // where Enter means Yes and Escape means No.
  if (kind == MessageBoxKind::Ok) {
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
  } else {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QString::fromUtf8("是"));
    box->button(QMessageBox::No)->setText(QString::fromUtf8("否"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
  }
  for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());  // captions only
  box->setIcon(kind == MessageBoxKind::YesNoQuestion ? QMessageBox::Question : QMessageBox::NoIcon);
  return box;
}

// The exit code is ignored, and the answer comes from the button that was clicked. When that maps
// to no standard button, the answer is Closed.
MessageAnswer MessageBoxAnswer(QDialog* dialog, int) {
  auto* box = static_cast<QMessageBox*>(dialog);
  switch (box->standardButton(box->clickedButton())) {
    case QMessageBox::Ok:
      return MessageAnswer::Ok;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    default:
      return MessageAnswer::Closed;
  }
}

QDialog* MakeFolderChooser(std::string_view prompt, QWidget* owner) {
  auto* dialog = new QFileDialog(owner, ToQt(prompt));
  // Only folders are shown and can be chosen. The non-native dialog is used so that it takes the
  // program's style.
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setOption(QFileDialog::DontUseNativeDialog);  // takes the skin
  return dialog;
}

QDialog* MakeFileChooser(std::string_view title, const FileFilter& filter, QWidget* owner) {
  auto* dialog = new QFileDialog(owner, ToQt(title));
  dialog->setObjectName("fileChooser");
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::DontUseNativeDialog);  // takes the skin
  QStringList patterns;
  for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
  QStringList filters;
  // With a caption "Packs" and the patterns *.zip and *.pak, the first filter reads "Packs (*.zip
  // *.pak)". The filter for all files always comes last, and it is the only one when there are no
  // patterns.
  if (!patterns.isEmpty()) filters << ToQt(filter.caption) + " (" + patterns.join(' ') + ")";
  filters << QString::fromUtf8("所有文件 (*)");
  dialog->setNameFilters(filters);
  // A pack the player has is most likely where the browser put it.
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // The downloads folder is used only when it exists as a folder; otherwise the dialog opens where
  // it would by default.
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) dialog->setDirectory(downloads);
  return dialog;
}

std::filesystem::path ChosenHostPath(QDialog* dialog, int code) {
  // Any code other than Accepted, such as a cancel, gives an empty path.
  if (code != QDialog::Accepted) return {};
  const QStringList chosen = static_cast<QFileDialog*>(dialog)->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
  // Only the first selected file is taken. QFile::encodeName turns it into the file system's local
  // byte encoding.
  return std::filesystem::path(QFile::encodeName(chosen.front()).toStdString());
}

std::string ChosenPath(QDialog* dialog, int code) {
  const std::filesystem::path chosen = ChosenHostPath(dialog, code);
  // An empty choice stays empty instead of being passed to FromHostPath.
  return chosen.empty() ? std::string() : FromHostPath(chosen);
}

// ---------------------------------------------------------------------------------------------

template <class R>
R QtToolkit::RunDialog(const std::function<QDialog*()>& make, const std::function<R(QDialog*, int)>& answer, R closed) {
  // The dialog's owner is its Qt parent, so the owner's destruction can delete it while exec()
  // runs, and the QPointer becomes null when it does.
  QPointer<QDialog> dialog = make();
  const int code = dialog->exec();
  if (!dialog) return closed;  // its owner was destroyed meanwhile
  R result = answer(dialog.data(), code);
  // The answer must be read before this delete, since it reads the dialog.
  delete dialog.data();
  return result;
}

MessageAnswer QtToolkit::ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                     ControlId owner) {
  ui_->Check("ShowMessage");
  // If the owner was destroyed while the box was open, the answer is Closed.
  return RunDialog<MessageAnswer>([&] { return MakeMessageBox(text, title, kind, WindowWidget(owner)); },
                                  MessageBoxAnswer, MessageAnswer::Closed);
}

std::string QtToolkit::BrowseForFolder(std::string_view prompt, ControlId owner) {
  ui_->Check("BrowseForFolder");
  return RunDialog<std::string>([&] { return MakeFolderChooser(prompt, WindowWidget(owner)); }, ChosenPath,
                                std::string());
}

std::filesystem::path QtToolkit::ChooseFile(std::string_view title, const FileFilter& filter, ControlId owner) {
  ui_->Check("ChooseFile");
  // Unlike BrowseForFolder, the path is kept in the host's encoding and not turned into a program
  // path.
  return RunDialog<std::filesystem::path>([&] { return MakeFileChooser(title, filter, WindowWidget(owner)); },
                                          ChosenHostPath, std::filesystem::path());
}

}  // namespace talvane::qt
