// The web view on Win32: the system's web browser control in a child window of our own, which is
// the control's whole OLE container. The control is in-place active from its creation; it never
// becomes UI active on our behalf (no menus, no tool space), and its page's end reaches the owner
// as a posted message of this window, so the owner's handler runs from the message loop and may
// destroy the view.
#include <windows.h>
// The headers of the control's interfaces (after windows.h, which they build on).
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>
#include <urlmon.h>

#include <atomic>
#include <string>

#include "internal/web_view.h"
#include "platform/log.h"

namespace talvane::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TalvaneWebView";
// wParam: 1 loaded, 0 failed.
constexpr UINT kPageEndedMessage = WM_APP + 0x57;
// The control has nothing to show pages with.
constexpr UINT kNoPagesMessage = WM_APP + 0x58;

// One reference to a COM object, released with the holder.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { Reset(); }
  void Reset() {
    if (object_) object_->Release();
    object_ = nullptr;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For the calls that hand out a new reference.
  T** Put() {
    Reset();
    return &object_;
  }
  void** Out() { return reinterpret_cast<void**>(Put()); }

 private:
  T* object_ = nullptr;
};

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string Hex(HRESULT result) {
  char text[16];
  wsprintfA(text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// The player learns once per run that the views stay blank, not once per view or per page.
void SayNoPagesOnce(const std::string& why) {
  static std::atomic<bool> said{false};
  if (said.exchange(true)) return;
  LogLine("web view: the system's web browser control " + why + "; the web views stay blank");
}

// The frame a DWebBrowserEvents2 call is about (its first argument, an IDispatch).
IUnknown* IdentityOf(const VARIANT& frame) {
  IDispatch* dispatch = nullptr;
  if (frame.vt == VT_DISPATCH) dispatch = frame.pdispVal;
  if (frame.vt == (VT_DISPATCH | VT_BYREF) && frame.ppdispVal) dispatch = *frame.ppdispVal;
  if (!dispatch) return nullptr;
  IUnknown* identity = nullptr;
  if (FAILED(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  identity->Release();  // compared only, while the caller holds the frame
  return identity;
}

// NavigateError's status: an HTTP status or the HRESULT of the step that failed.
HRESULT StatusOf(const VARIANT& argument) {
  const VARIANT* status = argument.vt == (VT_BYREF | VT_VARIANT) ? argument.pvarVal : &argument;
  if (!status) return S_OK;
  if (status->vt == VT_I4 || status->vt == VT_INT) return static_cast<HRESULT>(status->lVal);
  if (status->vt == VT_UI4 || status->vt == VT_UINT) return static_cast<HRESULT>(status->ulVal);
  return S_OK;
}

// The page came, but the control has nothing to show it with: no viewer for it is registered, or
// the one registered cannot be made (Wine's, without its Gecko package).
bool CannotShowPages(HRESULT status) {
  return status == REGDB_E_CLASSNOTREG || status == CLASS_E_CLASSNOTAVAILABLE ||
         status == INET_E_CANNOT_INSTANTIATE_OBJECT;
}

// The container the control talks to: client site, in-place site and frame, UI handler and the
// sink of its events, one object with one count. The control may keep it past the view's end; the
// view detaches it first, after which it answers without touching any window.
class Site final : public IOleClientSite,
                   public IOleInPlaceSiteEx,
                   public IOleInPlaceFrame,
                   public IDocHostUIHandler,
                   public IDispatch {
 public:
  explicit Site(HWND window) : window_(window) {}

  void Detach() {
    window_ = nullptr;
    browser_ = nullptr;
    inPlace_ = nullptr;
  }
  // The top frame's identity, to tell its events from those of the page's own frames.
  void Attach(IUnknown* browserIdentity, IOleInPlaceObject* inPlace) {
    browser_ = browserIdentity;
    inPlace_ = inPlace;
  }
  // A navigation the view started: its end is told even if the control reports no start of it.
  void Expect() { awaiting_ = true; }
  // The end of the navigation awaited, once, through the view's window.
  void Tell(bool loaded) {
    if (!awaiting_ || !window_) return;
    awaiting_ = false;
    PostMessageW(window_, kPageEndedMessage, loaded ? 1 : 0, 0);
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID id, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (id == IID_IUnknown || id == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (id == IID_IOleWindow || id == IID_IOleInPlaceSite || id == IID_IOleInPlaceSiteEx) {
      *out = static_cast<IOleInPlaceSiteEx*>(this);
    } else if (id == IID_IOleInPlaceUIWindow || id == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (id == IID_IDocHostUIHandler) {
      *out = static_cast<IDocHostUIHandler*>(this);
    } else if (id == IID_IDispatch || id == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++count_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, for the in-place site and the frame alike
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite(Ex)
  STDMETHODIMP CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO frameInfo) override {
    if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    RECT area{};
    if (window_) GetClientRect(window_, &area);
    *position = area;
    *clip = area;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = window_;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // The control asks for another place; it gets the window's, which the view's owner decides.
  STDMETHODIMP OnPosRectChange(LPCRECT) override {
    if (window_ && inPlace_) {
      RECT area{};
      GetClientRect(window_, &area);
      inPlace_->SetObjectRects(&area, &area);
    }
    return S_OK;
  }
  STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override {
    if (noRedraw) *noRedraw = FALSE;
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
  STDMETHODIMP RequestUIActivate() override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: a frame with no menus, tools or status line.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }  // the frame's and the UI handler's
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: no context menu, no borders; the page's own scroll bars stay.
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER | DOCHOSTUIFLAG_DISABLE_HELP_MENU |
                    DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_DPI_AWARE;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target) *target = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** external) override {
    if (external) *external = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    if (translated) *translated = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** filtered) override {
    if (filtered) *filtered = nullptr;
    return S_FALSE;
  }

  // IDispatch: the control's DWebBrowserEvents2.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override {
    if (!parameters || !window_ || !browser_) return S_OK;
    // The arguments come last first: the frame, each event's first, is the last of rgvarg.
    const auto isTopFrame = [&](UINT arguments) {
      return parameters->cArgs == arguments && IdentityOf(parameters->rgvarg[arguments - 1]) == browser_;
    };
    switch (member) {
      case DISPID_BEFORENAVIGATE2:
        if (isTopFrame(7)) awaiting_ = true;
        break;
      case DISPID_NAVIGATEERROR:
        // The control goes on to show its own error page; its DocumentComplete is not this page's.
        if (isTopFrame(5)) {
          const HRESULT status = StatusOf(parameters->rgvarg[1]);
          // Wine's control tells an error status first (a 404) and then that it had no viewer for
          // the error's body: either may come after the end was told.
          if (CannotShowPages(status)) {
            SayNoPagesOnce("cannot show pages (" + Hex(status) + ")");
            PostMessageW(window_, kNoPagesMessage, 0, 0);
          }
          Tell(false);
        }
        break;
      case DISPID_DOCUMENTCOMPLETE:
        if (isTopFrame(2)) Tell(true);
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  ~Site() = default;

  ULONG count_ = 1;
  HWND window_;
  IUnknown* browser_ = nullptr;           // not held: the view holds the control
  IOleInPlaceObject* inPlace_ = nullptr;  // not held either
  bool awaiting_ = false;
};

}  // namespace

struct WebView::Host {
  HWND window = nullptr;
  HBRUSH background = nullptr;
  std::function<void(bool)> pageLoaded;
  Site* site = nullptr;
  ComRef<IOleObject> control;
  ComRef<IWebBrowser2> browser;
  ComRef<IOleInPlaceObject> inPlace;
  ComRef<IConnectionPoint> events;
  DWORD eventsCookie = 0;

  void Embed();
  void Teardown();
  void FitControl() const;
  static void RegisterWindowClassOnce();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

void WebView::Host::RegisterWindowClassOnce() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

LRESULT CALLBACK WebView::Host::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!host) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT area{};
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, host->background);
      return 1;
    }
    case WM_SIZE:
      host->FitControl();
      return 0;
    case kNoPagesMessage:
      // A control with nothing to show pages with would stay an empty white box over the view:
      // hidden, it leaves the view's own background, as a view without the control has.
      if (const HWND control = GetWindow(window, GW_CHILD)) ShowWindow(control, SW_HIDE);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case kPageEndedMessage:
      // The handler may destroy the view: nothing of it is touched after the call.
      if (host->pageLoaded) {
        const auto pageLoaded = host->pageLoaded;
        pageLoaded(wParam != 0);
      }
      return 0;
    case WM_DESTROY:
      // A parent destroyed before the view takes this window along: the control goes first.
      host->Teardown();
      break;
    case WM_NCDESTROY:
      host->window = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WebView::Host::Embed() {
  HRESULT result = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, control.Out());
  if (FAILED(result)) {
    SayNoPagesOnce("is missing (" + Hex(result) + ")");
    return;
  }
  site = new Site(window);
  result = control->SetClientSite(static_cast<IOleClientSite*>(site));
  if (SUCCEEDED(result)) result = control->QueryInterface(IID_IWebBrowser2, browser.Out());
  if (SUCCEEDED(result)) {
    // No script error boxes, and a file dropped on the view does not replace its page.
    browser->put_Silent(VARIANT_TRUE);
    browser->put_RegisterAsDropTarget(VARIANT_FALSE);
    RECT area{};
    GetClientRect(window, &area);
    result = control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site), 0, window, &area);
  }
  if (SUCCEEDED(result)) result = control->QueryInterface(IID_IOleInPlaceObject, inPlace.Out());
  ComRef<IConnectionPointContainer> points;
  if (SUCCEEDED(result)) result = control->QueryInterface(IID_IConnectionPointContainer, points.Out());
  if (SUCCEEDED(result)) result = points->FindConnectionPoint(DIID_DWebBrowserEvents2, events.Put());
  if (SUCCEEDED(result)) result = events->Advise(static_cast<IDispatch*>(site), &eventsCookie);
  if (FAILED(result)) {
    SayNoPagesOnce("cannot be hosted (" + Hex(result) + ")");
    Teardown();
    return;
  }
  ComRef<IUnknown> identity;
  control->QueryInterface(IID_IUnknown, identity.Out());
  site->Attach(identity.get(), inPlace.get());
}

void WebView::Host::FitControl() const {
  if (!window || !inPlace) return;
  RECT area{};
  GetClientRect(window, &area);
  inPlace->SetObjectRects(&area, &area);
}

void WebView::Host::Teardown() {
  if (events && eventsCookie) events->Unadvise(eventsCookie);
  events.Reset();
  eventsCookie = 0;
  if (inPlace) inPlace->InPlaceDeactivate();
  inPlace.Reset();
  browser.Reset();
  if (control) {
    control->Close(OLECLOSE_NOSAVE);
    control->SetClientSite(nullptr);
  }
  control.Reset();
  if (site) {
    site->Detach();
    site->Release();
    site = nullptr;
  }
}

WebView::WebView(HWND parent, int childId, const RECT& rect, COLORREF background, std::function<void(bool)> pageLoaded)
    : host_(std::make_unique<Host>()) {
  Host::RegisterWindowClassOnce();
  host_->background = CreateSolidBrush(background);
  host_->pageLoaded = std::move(pageLoaded);
  host_->window =
      CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect.left,
                      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)), GetModuleHandleW(nullptr), host_.get());
  if (!host_->window) {
    LogLine("web view: its window cannot be made (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  host_->Embed();
}

WebView::~WebView() {
  host_->Teardown();
  if (host_->window) DestroyWindow(host_->window);
  if (host_->background) DeleteObject(host_->background);
}

HWND WebView::hwnd() const { return host_->window; }

bool WebView::HasBrowser() const { return static_cast<bool>(host_->browser); }

void WebView::Navigate(std::wstring_view address) {
  if (!host_->browser) return;
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
  VARIANT none;
  VariantInit(&none);
  host_->site->Expect();
  const HRESULT result = host_->browser->Navigate2(&url, &none, &none, &none, &none);
  VariantClear(&url);
  if (FAILED(result)) {
    LogLine("web view: " + LoggedUrl(Utf8FromWide(address)) + " was not opened (" + Hex(result) + ")");
    host_->site->Tell(false);
  }
}

void WebView::Resized() { host_->FitControl(); }

}  // namespace talvane::win32
