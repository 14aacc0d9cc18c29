// Message boxes and the folder and file choosers, run modally on the UI thread: the system's
// task dialog (common controls 6) with the program's own captions, and the shell's item dialog.
#include <windows.h>
// after windows.h, which these need
#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "internal/win32_toolkit.h"
#include "platform/windows/wide_text.h"

namespace talvane::win32 {
namespace {

using TaskDialogCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Present only where the common controls of version 6 are in use (the program's manifest).
TaskDialogCall FindTaskDialog() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (!controls) controls = LoadLibraryW(L"comctl32.dll");
  return controls
             ? reinterpret_cast<TaskDialogCall>(reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
             : nullptr;
}

template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// Runs the shell's open dialog: folders only, or files, opening in `start` when it is given.
std::wstring RunItemDialog(HWND owner, const std::wstring& title, bool folders,
                           const std::vector<COMDLG_FILTERSPEC>& types, const std::wstring& start) {
  Released<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return {};
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
  options |= folders ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  if (!title.empty()) dialog->SetTitle(title.c_str());
  if (!types.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(1);
  }
  if (!start.empty()) {
    Released<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder))))
      dialog->SetFolder(folder.p);
  }
  if (FAILED(dialog->Show(owner))) return {};  // cancelled
  Released<IShellItem> chosen;
  if (FAILED(dialog->GetResult(&chosen))) return {};
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
  std::wstring result(path);
  CoTaskMemFree(path);
  return result;
}

// A pack the player has is most likely where the browser put it.
std::wstring DownloadsFolder() {
  PWSTR path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)) || !path) return {};
  std::wstring result(path);
  CoTaskMemFree(path);
  const DWORD attributes = GetFileAttributesW(result.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? result : std::wstring();
}

}  // namespace

HWND Win32Toolkit::OwnerHandle(ControlId owner) {
  Node* node = FindType(owner, Type::Window);
  return node ? node->hwnd : nullptr;
}

MessageAnswer Win32Toolkit::ShowMessage(std::string_view text, std::string_view title, MessageBoxKind kind,
                                        ControlId owner) {
  CheckUi("ShowMessage");
  HWND ownerHwnd = OwnerHandle(owner);
  const std::wstring body = WideFromGbk(text);
  const std::wstring caption = title.empty() ? std::wstring(L"\x4fe1\x606f\xff1a") : WideFromGbk(title);  // 信息：
  const bool yesNo = kind != MessageBoxKind::Ok;
  int pressed = 0;
  if (const TaskDialogCall taskDialog = FindTaskDialog()) {
    // Captions only: 确定, or 是 and 否. Enter answers the first, the default; Esc and the close
    // box the last, which is the box's cancel button itself: Wine's task dialog ends on Esc only
    // where one of its buttons is IDCANCEL, whatever TDF_ALLOW_DIALOG_CANCELLATION says.
    const TASKDIALOG_BUTTON okButton[] = {{IDCANCEL, L"\x786e\x5b9a"}};
    const TASKDIALOG_BUTTON yesNoButtons[] = {{IDYES, L"\x662f"}, {IDCANCEL, L"\x5426"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = ownerHwnd;
    config.hInstance = GetModuleHandleW(nullptr);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | (ownerHwnd ? TDF_POSITION_RELATIVE_TO_WINDOW : 0);
    config.pszWindowTitle = caption.c_str();
    config.pszContent = body.c_str();
    config.pButtons = yesNo ? yesNoButtons : okButton;
    config.cButtons = yesNo ? 2 : 1;
    config.nDefaultButton = yesNo ? IDYES : IDCANCEL;
    if (kind == MessageBoxKind::YesNoQuestion) {
      config.dwFlags |= TDF_USE_HICON_MAIN;
      config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
    }
    if (FAILED(taskDialog(&config, &pressed, nullptr, nullptr))) pressed = 0;
  } else {
    UINT style = yesNo ? MB_YESNO : MB_OK;
    if (kind == MessageBoxKind::YesNoQuestion) style |= MB_ICONQUESTION;
    pressed = MessageBoxW(ownerHwnd, body.c_str(), caption.c_str(), style | (ownerHwnd ? 0u : MB_TASKMODAL));
  }
  // A box whose owner went meanwhile went with it.
  if (owner != kNoControl && (!FindType(owner, Type::Window) || !IsWindow(ownerHwnd))) return MessageAnswer::Closed;
  switch (pressed) {
    case IDOK:
      return MessageAnswer::Ok;
    case IDYES:
      return MessageAnswer::Yes;
    case IDNO:
      return MessageAnswer::No;
    case IDCANCEL:
      return yesNo ? MessageAnswer::No : MessageAnswer::Ok;  // the last button, Esc or the close box
    default:
      return MessageAnswer::Closed;
  }
}

std::string Win32Toolkit::BrowseForFolder(std::string_view prompt, ControlId owner) {
  CheckUi("BrowseForFolder");
  return GbkFromWide(RunItemDialog(OwnerHandle(owner), WideFromGbk(prompt), true, {}, {}));
}

std::filesystem::path Win32Toolkit::ChooseFile(std::string_view title, const FileFilter& filter, ControlId owner) {
  CheckUi("ChooseFile");
  std::wstring patterns;
  for (const std::string& pattern : filter.patterns) {
    if (!patterns.empty()) patterns += L';';
    patterns += WideFromGbk(pattern);
  }
  std::wstring shownPatterns = patterns;
  for (wchar_t& c : shownPatterns)
    if (c == L';') c = L' ';
  const std::wstring caption = WideFromGbk(filter.caption) + L" (" + shownPatterns + L")";
  std::vector<COMDLG_FILTERSPEC> types;
  if (!patterns.empty()) types.push_back({caption.c_str(), patterns.c_str()});
  types.push_back({L"\x6240\x6709\x6587\x4ef6 (*.*)", L"*.*"});  // 所有文件
  const std::wstring chosen = RunItemDialog(OwnerHandle(owner), WideFromGbk(title), false, types, DownloadsFolder());
  return chosen.empty() ? std::filesystem::path() : std::filesystem::path(chosen);
}

}  // namespace talvane::win32
