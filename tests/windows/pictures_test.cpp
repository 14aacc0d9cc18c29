// The Win32 toolkit's pictures through WIC under Wine: kept at the size they are shown at, refused
// from their header, broken ones empty and named in the log, two threads in order, drawn with
// their alpha and stretched smoothly.
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_folder.h"
#include "tests/windows/picture_bytes.h"

namespace talvane::win32 {
namespace {
using testing::Bgra;
using testing::Canvas;
using testing::Jpeg;
using testing::JpegDeclaring;
using testing::Near;
using testing::OneColour;
using testing::PixelOf;
using testing::Png;
using testing::Rgba8;
using testing::TopAndBottom;

// The test's own thread is in the multithreaded apartment, as a worker that decodes would be.
class Win32Pictures : public ::testing::Test {
 protected:
  // Each test's own thread joins the multithreaded apartment before any picture is decoded. A
  // failed CoInitializeEx stops the test here, and TearDown balances every call that succeeded,
  // S_FALSE included.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override { CoUninitialize(); }
};

// Rgba8's alpha defaults to 255, so red and blue are opaque. The orange is half transparent, and
// premultiplied its channels become about 200·128/255 ≈ 100, 100·128/255 ≈ 50 and 50·128/255 ≈ 25.
constexpr Rgba8 kRed{220, 30, 30}, kBlue{30, 60, 200}, kHalfOrange{200, 100, 50, 128};

TEST_F(Win32Pictures, AreKeptAtTheSizeTheyAreShownAtTheRightWayUp) {
  const std::string bigPng = Png(300, 300, TopAndBottom(kRed, kBlue, 300));
  const std::string bigJpeg = Jpeg(300, 200, TopAndBottom(kRed, kBlue, 200));
  ASSERT_FALSE(bigJpeg.empty());
  struct Case {
    const char* what;
    std::string bytes;
    Size place;
    int ratio;
    // Each case gives the expected bitmap size in device pixels and the scale against layout. For
    // example, the 300-pixel PNG in an 80×80 place on ratio 2 comes out at 160×160 with 2 per
    // layout pixel. A 20-pixel one stays 20×20 at 1.
    int width, height, perLayoutPixel;
  } cases[] = {
      {"a PNG larger than its place", bigPng, {80, 80}, 1, 80, 80, 1},
      {"the same on a screen of ratio 2", bigPng, {80, 80}, 2, 160, 160, 2},
      {"a JPEG larger than its place, each side bounded alone", bigJpeg, {80, 80}, 1, 80, 80, 1},
      {"the JPEG on a screen of ratio 2", bigJpeg, {80, 80}, 2, 160, 160, 2},
      {"a wide picture keeps the height it has",
       Png(300, 50, TopAndBottom(kRed, kBlue, 50)),
       {200, 112},
       1,
       200,
       50,
       1},
      {"a small picture keeps its own size", Png(20, 20, TopAndBottom(kRed, kBlue, 20)), {80, 80}, 2, 20, 20, 1},
      {"between the place and twice it, on ratio 2",
       Png(120, 120, TopAndBottom(kRed, kBlue, 120)),
       {80, 80},
       2,
       120,
       120,
       2},
      {"a place without area keeps the picture's own size", bigPng, {0, 0}, 2, 300, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `place` is in layout pixels and `ratio` is the screen's device pixels per layout pixel; the
    // expected sizes in the table follow from both.
    const Picture picture = DecodePicture(c.bytes, c.place, c.ratio);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
    EXPECT_EQ(picture.pixelsPerLayoutPixel(), c.perLayoutPixel);
    // Rows from the top: the red half first, in premultiplied BGRA.
    EXPECT_TRUE(Near(PixelOf(picture.bitmap(), c.width / 2, c.height / 8), {kRed.b, kRed.g, kRed.r, 255}))
        << testing::Text(PixelOf(picture.bitmap(), c.width / 2, c.height / 8));
    // The default slack of 10 allows for JPEG loss and for the blur of scaling down.
    EXPECT_TRUE(Near(PixelOf(picture.bitmap(), c.width / 2, c.height * 7 / 8), {kBlue.b, kBlue.g, kBlue.r, 255}))
        << testing::Text(PixelOf(picture.bitmap(), c.width / 2, c.height * 7 / 8));
  }
}

TEST_F(Win32Pictures, TranslucentPixelsArePremultiplied) {
  // The place equals the picture's own 4×4, so no scaling blurs the single colour under test.
  const Picture picture = DecodePicture(Png(4, 4, OneColour(kHalfOrange)), {4, 4}, 1);
  ASSERT_FALSE(picture.empty());
  // The wanted value is in BGRA order: blue 25, green 50, red 100, alpha kept at 128.
  EXPECT_TRUE(Near(PixelOf(picture.bitmap(), 1, 1), {25, 50, 100, 128}, 2))
      << testing::Text(PixelOf(picture.bitmap(), 1, 1));
}

TEST_F(Win32Pictures, AHeaderDeclaringMoreThanTheBoundIsRefusedBeforeAnyPixelAndLogged) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      // Only the first row is there: had the pixels been asked for, the picture would fail as cut short.
      {"a PNG", Png(5000, 5000, OneColour(kRed), 1)},
      {"a JPEG", JpegDeclaring(Jpeg(8, 8, OneColour(kRed)), 5000, 5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    testing::LogFolder log;
    // The fourth argument names the picture, and it appears verbatim in the log line.
    EXPECT_TRUE(DecodePicture(c.bytes, {80, 80}, 1, "英雄图标框").empty());
    // Both headers declare 5000 × 5000, past the 4096 × 4096 bound named in the log.
    EXPECT_TRUE(log.HasLineWith({"picture: refused for 英雄图标框", "declares 5000 x 5000", "4096 x 4096"}))
        << log.Text();
    // No "not decoded" line shows that the refusal came from the header alone, before the short
    // pixel data was touched.
    EXPECT_EQ(log.Text().find("not decoded"), std::string::npos) << log.Text();
  }
}

TEST_F(Win32Pictures, BytesThatAreNoPictureGiveTheEmptyPictureAndNoLogLine) {
  const std::string png = Png(8, 8, OneColour(kRed));
  // The cases are an empty input, plain text, the bare 8-byte PNG signature and 64 bytes of 0xFF.
  // None has a header that can be read, so each gives an empty picture silently, unlike the cut
  // files below.
  const std::string cases[] = {"", "not a picture", png.substr(0, 8), std::string(64, '\xFF')};
  testing::LogFolder log;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_TRUE(DecodePicture(bytes, {80, 80}, 1, "x").empty());
    // The batch call must agree with the single call on a one-element list.
    EXPECT_TRUE(DecodePictures({bytes}, {80, 80}, 1).at(0).empty());
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(Win32Pictures, APictureWhoseHeaderWasReadButNotItsPixelsIsLogged) {
  const std::string whole = Png(64, 64, OneColour(kBlue));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"image data of one row", Png(64, 64, OneColour(kBlue), 1)},
      {"the file cut after its header", whole.substr(0, 33 + 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::LogFolder log;
    EXPECT_TRUE(DecodePicture(c.bytes, {80, 80}, 1, "皮肤预览").empty());
    EXPECT_TRUE(log.HasLineWith({"picture: not decoded for 皮肤预览", "(64 x 64 declared)"})) << log.Text();
  }
}

TEST_F(Win32Pictures, DecodePicturesKeepsTheOrderAndDecodesAsOneAtATimeWould) {
  std::vector<std::string> pictures;
  // There are 24 inputs: every third one is a JPEG, index 7 is not a picture, and the rest are
  // PNGs of differing sizes. This gives the batch a mix of formats, sizes and one failure whose
  // position must be kept.
  for (int i = 0; i < 24; ++i) {
    // i·10 reaches at most 230, so both channels stay within a byte.
    const Rgba8 colour{static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(255 - i * 10), 90};
    pictures.push_back(i == 7       ? "not a picture"
                       : i % 3 == 0 ? Jpeg(40 + i, 30, OneColour(colour))
                                    : Png(10 + i * 4, 12 + i, OneColour(colour)));
  }
  const std::vector<Picture> decoded = DecodePictures(pictures, {40, 40}, 2);
  ASSERT_EQ(decoded.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i);
    const Picture alone = DecodePicture(pictures[i], {40, 40}, 2);
    ASSERT_EQ(decoded[i].empty(), alone.empty());
    EXPECT_EQ(decoded[i].empty(), i == 7);
    if (alone.empty()) continue;
    EXPECT_EQ(decoded[i].width(), alone.width());
    EXPECT_EQ(decoded[i].height(), alone.height());
    EXPECT_EQ(decoded[i].pixelsPerLayoutPixel(), alone.pixelsPerLayoutPixel());
    // A slack of 0 requires the batch to produce exactly the pixel the single decode does.
    EXPECT_TRUE(Near(PixelOf(decoded[i].bitmap(), 2, 2), PixelOf(alone.bitmap(), 2, 2), 0));
  }
}

TEST_F(Win32Pictures, AThreadKeepsItsApartmentAndOneWithoutJoinsTheMultithreadedOne) {
  const std::string png = Png(8, 8, OneColour(kRed));
  struct Case {
    const char* what;
    bool singleThreaded;
  } cases[] = {{"a UI thread's apartment", true}, {"no apartment yet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool decoded = false;
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    HRESULT asked = E_FAIL;
    // The lambda writes through references, and join() finishes before any of them is read.
    std::thread([&] {
      if (c.singleThreaded) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      decoded = !DecodePicture(png, {8, 8}, 1).empty();
      // The type is asked after decoding, so it reports the apartment the thread is left in once
      // DecodePicture has returned.
      asked = CoGetApartmentType(&type, &qualifier);
      if (c.singleThreaded) CoUninitialize();
    }).join();
    EXPECT_TRUE(decoded);
    ASSERT_EQ(asked, S_OK);
    // The process's first single-threaded apartment is its main one.
    if (c.singleThreaded)
      EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
    else
      EXPECT_EQ(type, APTTYPE_MTA);
  }
}

// Only red, green and blue are compared. A canvas pixel's alpha is not checked here.
bool NearColour(Bgra got, COLORREF want, int slack = 12) {
  return std::abs(got.r - GetRValue(want)) <= slack && std::abs(got.g - GetGValue(want)) <= slack &&
         std::abs(got.b - GetBValue(want)) <= slack;
}

TEST_F(Win32Pictures, DrawPictureBlendsItsAlphaAndStretchesSmoothly) {
  Canvas canvas(64, 16);
  // The black background makes the blend measurable: the result is exactly the premultiplied
  // colour.
  canvas.Fill(RGB(0, 0, 0));
  // Pixel for pixel: the half-transparent orange over black is half of it.
  const Picture half = DecodePicture(Png(4, 4, OneColour(kHalfOrange)), {}, 1);
  DrawPicture(canvas.dc(), half, {0, 0, 4, 4});
  EXPECT_TRUE(NearColour(canvas.At(1, 1), RGB(100, 50, 25), 3)) << testing::Text(canvas.At(1, 1));
  // Column 5 lies outside the 4-wide rectangle, so it must stay pure black.
  EXPECT_TRUE(NearColour(canvas.At(5, 1), RGB(0, 0, 0), 0)) << "drawn past its place";

  // Two pixels, black and white, stretched over 40: the middle goes through the greys between.
  const Picture pair = DecodePicture(Png(2, 1,
                                         [](int x, int) {
                                           return x == 0 ? Rgba8{0, 0, 0} : Rgba8{255, 255, 255};
                                         }),
                                     {}, 1);
  // The red fill shows any pixel the stretch did not cover. It also shows red bleeding into the
  // greys, which the r == b check catches.
  canvas.Fill(RGB(255, 0, 0));
  // The 2×1 picture is stretched over 40×4 device pixels, columns 10 to 49 and rows 4 to 7.
  DrawPicture(canvas.dc(), pair, {10, 4, 50, 8});
  EXPECT_TRUE(NearColour(canvas.At(10, 5), RGB(0, 0, 0), 8)) << testing::Text(canvas.At(10, 5));
  EXPECT_TRUE(NearColour(canvas.At(49, 5), RGB(255, 255, 255), 8)) << testing::Text(canvas.At(49, 5));
  int greys = 0;
  for (int x = 10; x < 50; ++x) {
    const Bgra p = canvas.At(x, 6);
    EXPECT_EQ(p.r, p.b) << "not opaque grey at " << x;
    // A grey strictly between 40 and 215 counts as an in-between shade. A nearest-pixel stretch
    // would give only 0 and 255.
    greys += p.r > 40 && p.r < 215;
  }
  EXPECT_GE(greys, 8) << "a stretch that picks pixels shows no greys";
  // Column 9 is just left of the rectangle and must keep the red fill.
  EXPECT_TRUE(NearColour(canvas.At(9, 5), RGB(255, 0, 0), 0)) << "drawn past its place";

  DrawPicture(canvas.dc(), Picture(), {0, 0, 64, 16});  // draws nothing
  // (60, 12) lies outside the earlier stretch, so it stays red only if the empty picture drew
  // nothing.
  EXPECT_TRUE(NearColour(canvas.At(60, 12), RGB(255, 0, 0), 0));
}

}  // namespace
}  // namespace talvane::win32
