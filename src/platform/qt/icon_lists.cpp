// The toolkit's image list and icon list calls. An image list is no widget: it is the store of
// pictures its id stands for, which icon list cells share.
#include "internal/decode_images.h"
#include "internal/fonts.h"
#include "internal/icon_list.h"
#include "internal/qt_toolkit.h"

namespace talvane::qt {

ControlId QtToolkit::CreateImageList() {
  ui_->Check("CreateImageList");
  Entry e;
  e.type = Entry::Type::ImageList;
  e.images = std::make_shared<ImageStore>();
  return Add(std::move(e));
}

void QtToolkit::ClearImages(ControlId imageList) {
  ui_->Check("ClearImages");
  if (auto* e = FindType(imageList, Entry::Type::ImageList)) {
    // Cells keep the old store, so they are given a fresh one: pictures already set stay
    // valid until the cells are set again, as copies in the list would. The old one is kept
    // for AddImages to reuse (see there).
    e->retired = std::move(e->images);
    e->images = std::make_shared<ImageStore>();
  }
}

int QtToolkit::AddImage(ControlId imageList, std::string_view imageBytes, Size shown) {
  ui_->Check("AddImage");
  auto* e = FindType(imageList, Entry::Type::ImageList);
  if (!e) return -1;
  e->images->images.push_back(DecodeForScreen(imageBytes, QSize(shown.width, shown.height), pixelRatio_));
  return static_cast<int>(e->images->images.size()) - 1;
}

PreparedPicture QtToolkit::PreparePicture(std::string imageBytes, Size shown) {
  PreparedPicture picture;
  picture.shown = shown;
  picture.decoded =
      std::make_shared<const QImage>(DecodeForScreen(imageBytes, QSize(shown.width, shown.height), pixelRatio_));
  picture.maker = this;
  return picture;
}

int QtToolkit::AddPreparedImage(ControlId imageList, const PreparedPicture& picture) {
  ui_->Check("AddPreparedImage");
  if (picture.maker != this || !picture.decoded) return AddImage(imageList, picture.bytes, picture.shown);
  auto* e = FindType(imageList, Entry::Type::ImageList);
  if (!e) return -1;
  e->images->images.push_back(*std::static_pointer_cast<const QImage>(picture.decoded));
  return static_cast<int>(e->images->images.size()) - 1;
}

std::vector<int> QtToolkit::AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) {
  ui_->Check("AddImages");
  auto* e = FindType(imageList, Entry::Type::ImageList);
  if (!e) return std::vector<int>(imageBytes.size(), -1);
  // A list cleared and filled again decodes into the memory of its old pictures once no cell shows
  // them any more: freed, that memory would go back to the system, and fresh pictures would fault
  // it in again one memory page at a time, which costs a refill of the hero grid a large part of
  // its time.
  std::vector<QImage> spares;
  if (e->retired) {
    const std::shared_ptr<ImageStore> retired = std::move(e->retired);
    if (retired.use_count() == 1) spares = std::move(retired->images);
  }
  std::vector<QImage> images =
      DecodeImages(imageBytes, QSize(shown.width, shown.height), pixelRatio_, std::move(spares));
  std::vector<int> indices;
  indices.reserve(images.size());
  for (QImage& image : images) {
    indices.push_back(static_cast<int>(e->images->images.size()));
    e->images->images.push_back(std::move(image));
  }
  return indices;
}

void QtToolkit::SetItemSize(ControlId list, int width, int height) {
  ui_->Check("SetItemSize");
  if (auto* l = List(list)) l->SetItemSize(width, height);
}

void QtToolkit::SetItemGap(ControlId list, int gap) {
  ui_->Check("SetItemGap");
  if (auto* l = List(list)) l->SetGap(gap);
}

void QtToolkit::ClearList(ControlId list) {
  ui_->Check("ClearList");
  if (auto* l = List(list)) l->Clear();
}

int QtToolkit::DefinePictureCell(ControlId list, const Rect& place, bool stretched) {
  ui_->Check("DefinePictureCell");
  auto* l = List(list);
  return l ? l->DefinePicture(ToQRect(place), stretched) : 0;
}

int QtToolkit::DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize,
                              const Rgba& color, TextAlign align) {
  ui_->Check("DefineTextCell");
  auto* l = List(list);
  if (!l) return 0;
  const Qt::Alignment horizontal = align == TextAlign::Center  ? Qt::AlignHCenter
                                   : align == TextAlign::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft;
  return l->DefineText(ToQRect(place), MakeFont(ToQt(fontName), fontSize), ToQColor(color), horizontal);
}

int QtToolkit::AppendItem(ControlId list) {
  ui_->Check("AppendItem");
  auto* l = List(list);
  return l ? l->Append() : 0;
}

int QtToolkit::ItemCount(ControlId list) {
  ui_->Check("ItemCount");
  auto* l = List(list);
  return l ? l->Count() : 0;
}

void QtToolkit::SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) {
  ui_->Check("SetCellPicture");
  auto* l = List(list);
  auto* store = FindType(imageList, Entry::Type::ImageList);
  if (l && store) l->SetPicture(item, cell, store->images, imageIndex);
}

void QtToolkit::ClearCellPicture(ControlId list, int item, int cell) {
  ui_->Check("ClearCellPicture");
  if (auto* l = List(list)) l->SetPicture(item, cell, nullptr, -1);
}

void QtToolkit::SetCellText(ControlId list, int item, int cell, std::string_view text) {
  ui_->Check("SetCellText");
  if (auto* l = List(list)) l->SetText(item, cell, ToQt(text));
}

void QtToolkit::SelectItem(ControlId list, int item) {
  ui_->Check("SelectItem");
  if (auto* l = List(list)) l->Select(item);
}

void QtToolkit::Redraw(ControlId list) {
  ui_->Check("Redraw");
  if (auto* l = List(list)) l->Redraw();
}

}  // namespace talvane::qt
