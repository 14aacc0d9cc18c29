// The toolkit's image list and icon list calls. An image list is no widget: it is the store of
// pictures its id stands for, which icon list cells share.
#include "internal/decode_images.h"
#include "internal/fonts.h"
#include "internal/icon_list.h"
#include "internal/qt_toolkit.h"

namespace talvane::qt {

ControlId QtToolkit::CreateImageList() {
  return ui_->Wait([&] {
    Entry e;
    e.type = Entry::Type::ImageList;
    e.images = std::make_shared<ImageStore>();
    return Add(std::move(e));
  });
}

void QtToolkit::ClearImages(ControlId imageList) {
  ui_->Post([=, this] {
    if (auto* e = FindType(imageList, Entry::Type::ImageList)) {
      // Cells keep the old store, so they are given a fresh one: pictures already set stay
      // valid until the cells are set again, as copies in the list would. The old one is kept
      // for AddImages to reuse (see there).
      e->retired = std::move(e->images);
      e->images = std::make_shared<ImageStore>();
    }
  });
}

int QtToolkit::AddImage(ControlId imageList, std::string_view imageBytes, Size shown) {
  QImage image = DecodeForScreen(imageBytes, QSize(shown.width, shown.height), pixelRatio_);
  return ui_->Wait(
      [&] {
        auto* e = FindType(imageList, Entry::Type::ImageList);
        if (!e) return -1;
        e->images->images.push_back(std::move(image));
        return static_cast<int>(e->images->images.size()) - 1;
      },
      -1);
}

std::vector<int> QtToolkit::AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) {
  const std::vector<int> none(imageBytes.size(), -1);
  if (!ui_->IsCurrent() && ui_->Quitting()) return none;  // nothing to decode for
  // A list cleared and filled again decodes into the memory of its old pictures once no cell shows
  // them any more: freed, that memory would go back to the system, and fresh pictures would fault
  // it in again one memory page at a time, which costs a refill of the hero grid a large part of
  // its time.
  std::vector<QImage> spares = ui_->Wait([&] {
    auto* e = FindType(imageList, Entry::Type::ImageList);
    if (!e || !e->retired) return std::vector<QImage>();
    const std::shared_ptr<ImageStore> retired = std::move(e->retired);
    return retired.use_count() == 1 ? std::move(retired->images) : std::vector<QImage>();
  });
  std::vector<QImage> images =
      DecodeImages(imageBytes, QSize(shown.width, shown.height), pixelRatio_, std::move(spares));
  return ui_->Wait(
      [&] {
        auto* e = FindType(imageList, Entry::Type::ImageList);
        if (!e) return none;
        std::vector<int> indices;
        indices.reserve(images.size());
        for (QImage& image : images) {
          indices.push_back(static_cast<int>(e->images->images.size()));
          e->images->images.push_back(std::move(image));
        }
        return indices;
      },
      none);
}

void QtToolkit::SetItemSize(ControlId list, int width, int height) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->SetItemSize(width, height);
  });
}

void QtToolkit::SetItemGap(ControlId list, int gap) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->SetGap(gap);
  });
}

void QtToolkit::ClearList(ControlId list) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->Clear();
  });
}

int QtToolkit::DefinePictureCell(ControlId list, const Rect& place, bool stretched) {
  return ui_->Wait([&] {
    auto* l = List(list);
    return l ? l->DefinePicture(ToQRect(place), stretched) : 0;
  });
}

int QtToolkit::DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize,
                              const Rgba& color, TextAlign align) {
  return ui_->Wait([&] {
    auto* l = List(list);
    if (!l) return 0;
    const Qt::Alignment horizontal = align == TextAlign::Center  ? Qt::AlignHCenter
                                     : align == TextAlign::Right ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
    return l->DefineText(ToQRect(place), MakeFont(ToQt(fontName), fontSize), ToQColor(color), horizontal);
  });
}

int QtToolkit::AppendItem(ControlId list) {
  return ui_->Wait([&] {
    auto* l = List(list);
    return l ? l->Append() : 0;
  });
}

int QtToolkit::ItemCount(ControlId list) {
  return ui_->Wait([&] {
    auto* l = List(list);
    return l ? l->Count() : 0;
  });
}

void QtToolkit::SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) {
  ui_->Post([=, this] {
    auto* l = List(list);
    auto* store = FindType(imageList, Entry::Type::ImageList);
    if (l && store) l->SetPicture(item, cell, store->images, imageIndex);
  });
}

void QtToolkit::ClearCellPicture(ControlId list, int item, int cell) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->SetPicture(item, cell, nullptr, -1);
  });
}

void QtToolkit::SetCellText(ControlId list, int item, int cell, std::string_view text) {
  ui_->Post([this, list, item, cell, text = std::string(text)] {
    if (auto* l = List(list)) l->SetText(item, cell, ToQt(text));
  });
}

void QtToolkit::SelectItem(ControlId list, int item) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->Select(item);
  });
}

void QtToolkit::Redraw(ControlId list) {
  ui_->Post([=, this] {
    if (auto* l = List(list)) l->Redraw();
  });
}

}  // namespace talvane::qt
