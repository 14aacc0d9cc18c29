// The yardstick for the Windows program's start: a bare Win32 window of the main window's size
// holding the system's web browser control, in the plainest way the control can be held (a client
// site that is also its in-place site, nothing else), navigating to the given page.
//   bare_webbrowser_window.exe URL
#include <exdisp.h>
#include <ole2.h>
#include <windows.h>

namespace {

// The top-level window, set in wWinMain before the control is created; GetWindow and
// GetWindowContext hand it to the control as its parent and frame window.
HWND mainWindow = nullptr;

// One object answers for both site interfaces, so the control's calls through either reach the
// same callbacks and share mainWindow and kPanel.
class Site final : public IOleClientSite, public IOleInPlaceSite {
 public:
  // IUnknown is answered through the IOleClientSite base, so every IUnknown query yields the same
  // pointer. IOleWindow maps to IOleInPlaceSite, which derives from it. Any other interface leaves
  // *out null and returns E_NOINTERFACE.
  STDMETHODIMP QueryInterface(REFIID id, void** out) override {
    *out = nullptr;
    if (id == IID_IUnknown || id == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    if (id == IID_IOleWindow || id == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
    if (!*out) return E_NOINTERFACE;
    return S_OK;
  }
  // It lives as long as the program.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  // Neither count is kept because the single instance is a function-local static in wWinMain and
  // is never freed by a Release.
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  // The control is told there is no container, so it sees no other embedded objects.
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = mainWindow;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Agreeing here lets DoVerb with OLEIVERB_INPLACEACTIVATE place the control inside mainWindow.
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // No frame or document object is handed out, so there are no toolbars or menus to share.
  // Position and clip are both the panel, 848 x 496 at (168, 112) in client coordinates.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    *frame = nullptr;
    *document = nullptr;
    *position = kPanel;
    *clip = kPanel;
    info->fMDIApp = FALSE;
    info->hwndFrame = mainWindow;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // Where the main window's home panel sits.
  static constexpr RECT kPanel{168, 112, 168 + 848, 112 + 496};
};

// PostQuitMessage(0) makes GetMessageW in wWinMain return 0, which ends its loop.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR address, int) {
  // Sets up this thread's single-threaded apartment with OLE, which the control's in-place
  // activation runs in.
  OleInitialize(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  // This brush paints the client area around the panel.
  windowClass.hbrBackground = CreateSolidBrush(RGB(0x1a, 0x1c, 0x22));
  windowClass.lpszClassName = L"BareWindow";
  RegisterClassW(&windowClass);
  // The main window's client area is 1016 x 678.
  RECT outer{0, 0, 1016, 678};
  // Grows the rect by the frame and caption of WS_OVERLAPPEDWINDOW, so the client area comes out
  // at exactly 1016 x 678.
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  mainWindow = CreateWindowW(L"BareWindow", L"BareWindow", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  static Site site;
  IOleObject* control = nullptr;
  IWebBrowser2* browser = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                 reinterpret_cast<void**>(&control)))) {
    // The site is set before DoVerb so the control can ask it for its window and rectangles while
    // activating.
    control->SetClientSite(&site);
    RECT panel = Site::kPanel;
    control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, mainWindow, &panel);
    // If creation fails, browser stays null and the window shows only its background.
    control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
  }
  ShowWindow(mainWindow, SW_SHOW);
  UpdateWindow(mainWindow);
  // Navigation runs only when the control came up and the command line is non-empty. The whole of
  // wWinMain's command line is taken as the address.
  if (browser && address && *address) {
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(address);
    browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    // Frees the BSTR from SysAllocString.
    VariantClear(&url);
  }
  MSG message;
  // GetMessageW returns 0 on WM_QUIT and -1 on error, and the > 0 test stops on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
