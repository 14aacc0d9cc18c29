// The hero grid's fill on the Win32 toolkit's icon list against decoding the same icons alone with
// WIC to the 80 x 80 the grid keeps them at. A fill is what the hero page does: the list cleared
// and its cells defined, the icons decoded a page at a time on two threads (DecodePictures), an
// item a hero with its name, icon and record number, and the shown part painted. The two alternate
// round by round; the medians go out as
//   fill 12.345 ms  decode 11.111 ms  icons 170
//
//   icon_grid_windows.exe PROGRAM_FOLDER [ROUNDS]   (the folder's t\ holds the heroes' icons)
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/win32/internal/icon_list.h"

namespace {
using namespace talvane;
using namespace talvane::win32;

constexpr Size kIconCell{80, 80};

std::vector<std::string> ReadIcons(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "t")) {
    if (entry.path().filename().string().ends_with("_Square_0.jpg")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> icons;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    icons.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return icons;
}

// The grid of the hero page: its template, then one item a hero.
void Fill(IconList& list, const std::vector<std::string>& icons, HDC paintInto) {
  list.Clear();
  list.SetItemSize(100, 120);
  list.SetGap(5);
  list.DefineText({0, 95, 100, 20}, {L"Tahoma", 16, false}, {228, 230, 235, 255}, TextAlign::Center);
  list.DefinePicture({10, 10, kIconCell.width, kIconCell.height}, true);
  list.DefineText({0, 10, 5, 1}, {L"Tahoma", 16, false}, {0, 0, 0, 0}, TextAlign::Center);
  auto store = std::make_shared<ImageStore>();
  store->images = DecodePictures(icons, kIconCell, 1);
  for (size_t i = 0; i < icons.size(); ++i) {
    const int item = list.Append();
    list.SetText(item, 1, L"英雄 " + std::to_wstring(i));
    list.SetPicture(item, 2, store, static_cast<int>(i));
    list.SetText(item, 3, std::to_wstring(1000 + i));
  }
  list.Redraw();
  SendMessageW(list.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(paintInto), PRF_CLIENT);
}

// The bare loop: each icon through WIC's decoder, converter and scaler into memory of its own.
std::size_t DecodeAlone(IWICImagingFactory* factory, const std::vector<std::string>& icons) {
  std::size_t kept = 0;
  for (const std::string& bytes : icons) {
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    IWICBitmapScaler* scaler = nullptr;
    UINT width = 0, height = 0;
    if (SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                               static_cast<DWORD>(bytes.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(factory->CreateBitmapScaler(&scaler))) {
      const UINT w = std::min<UINT>(width, kIconCell.width), h = std::min<UINT>(height, kIconCell.height);
      std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
      if (SUCCEEDED(scaler->Initialize(converter, w, h, WICBitmapInterpolationModeFant)) &&
          SUCCEEDED(scaler->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size()), pixels.data())))
        kept += pixels.size();
    }
    for (IUnknown* p : std::initializer_list<IUnknown*>{scaler, converter, frame, decoder, stream}) {
      if (p) p->Release();
    }
  }
  return kept;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: icon_grid_windows PROGRAM_FOLDER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const std::vector<std::string> icons = ReadIcons(argv[1]);
  if (icons.empty()) {
    std::fprintf(stderr, "no icons in %s\\t\n", argv[1]);
    return 1;
  }
  // The UI thread's apartment, as a window program has it.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
    std::fprintf(stderr, "no imaging factory\n");
    return 1;
  }
  HWND parent = CreateWindowExW(0, L"STATIC", L"grid", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  IconList list(parent, 1, {168, 6, 848, 490}, 1, RGB(20, 22, 28), [](EventKind, int) {});
  HDC screen = GetDC(nullptr);
  HDC canvas = CreateCompatibleDC(screen);
  HBITMAP pixels = CreateCompatibleBitmap(screen, 848, 490);
  HGDIOBJ old = SelectObject(canvas, pixels);

  std::vector<double> fills, decodes;
  std::size_t kept = 0;
  using Clock = std::chrono::steady_clock;
  for (int round = 0; round <= rounds; ++round) {  // the first round warms both up and is not counted
    const auto a = Clock::now();
    Fill(list, icons, canvas);
    const auto b = Clock::now();
    kept += DecodeAlone(factory, icons);
    const auto c = Clock::now();
    if (round == 0) continue;
    fills.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    decodes.push_back(std::chrono::duration<double, std::milli>(c - b).count());
  }
  std::printf("fill %.3f ms  decode %.3f ms  icons %zu  items %d\n", Median(fills), Median(decodes), icons.size(),
              list.Count());
  SelectObject(canvas, old);
  DeleteObject(pixels);
  DeleteDC(canvas);
  ReleaseDC(nullptr, screen);
  DestroyWindow(parent);
  factory->Release();
  CoUninitialize();
  return kept > 0 ? 0 : 1;
}
