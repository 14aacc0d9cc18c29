// The toolkit's image list and icon list calls, and its web views. An image list is no window: it
// is the store of pictures its id stands for, which icon list cells share.
#include "internal/win32_toolkit.h"
#include "platform/windows/wide_text.h"

namespace talvane::win32 {

ControlId Win32Toolkit::CreateImageList() {
  CheckUi("CreateImageList");
  auto node = std::make_unique<Node>();
  node->type = Type::ImageList;
  node->images = std::make_shared<ImageStore>();
  return Add(std::move(node));
}

// Cells keep the old store, so the list is given a fresh one: pictures already set stay valid
// until the cells are set again.
void Win32Toolkit::ClearImages(ControlId imageList) {
  CheckUi("ClearImages");
  if (Node* node = FindType(imageList, Type::ImageList)) node->images = std::make_shared<ImageStore>();
}

int Win32Toolkit::AddImage(ControlId imageList, std::string_view imageBytes, Size shown) {
  CheckUi("AddImage");
  Node* node = FindType(imageList, Type::ImageList);
  if (!node) return -1;
  node->images->images.push_back(DecodePicture(imageBytes, shown, ratio_));
  return static_cast<int>(node->images->images.size()) - 1;
}

std::vector<int> Win32Toolkit::AddImages(ControlId imageList, const std::vector<std::string>& imageBytes, Size shown) {
  CheckUi("AddImages");
  Node* node = FindType(imageList, Type::ImageList);
  if (!node) return std::vector<int>(imageBytes.size(), -1);
  std::vector<Picture> pictures = DecodePictures(imageBytes, shown, ratio_);
  std::vector<int> indices;
  indices.reserve(pictures.size());
  for (Picture& picture : pictures) {
    indices.push_back(static_cast<int>(node->images->images.size()));
    node->images->images.push_back(std::move(picture));
  }
  return indices;
}

// The one call besides RunOnUiThread that any thread makes: DecodePicture needs no UI thread, and
// ratio_ is fixed before another thread can see the toolkit.
PreparedPicture Win32Toolkit::PreparePicture(std::string imageBytes, Size shown) {
  PreparedPicture prepared;
  prepared.shown = shown;
  prepared.decoded = std::make_shared<const Picture>(DecodePicture(imageBytes, shown, ratio_));
  prepared.maker = this;
  return prepared;
}

// The prepared picture stays its preparer's (it may be added again), so the list takes a copy of
// its pixels, which costs the UI thread a copy, not a decoding.
int Win32Toolkit::AddPreparedImage(ControlId imageList, const PreparedPicture& picture) {
  CheckUi("AddPreparedImage");
  if (picture.maker != this || !picture.decoded) return AddImage(imageList, picture.bytes, picture.shown);
  Node* node = FindType(imageList, Type::ImageList);
  if (!node) return -1;
  node->images->images.push_back(CopyPicture(*std::static_pointer_cast<const Picture>(picture.decoded)));
  return static_cast<int>(node->images->images.size()) - 1;
}

IconList* Win32Toolkit::ListFor(ControlId list) {
  Node* node = FindControlKind(list, ControlKind::IconList);
  return node ? node->list.get() : nullptr;
}

void Win32Toolkit::SetItemSize(ControlId list, int width, int height) {
  CheckUi("SetItemSize");
  IconList* l = ListFor(list);
  if (l) l->SetItemSize(width, height);
}

void Win32Toolkit::SetItemGap(ControlId list, int gap) {
  CheckUi("SetItemGap");
  IconList* l = ListFor(list);
  if (l) l->SetGap(gap);
}

void Win32Toolkit::ClearList(ControlId list) {
  CheckUi("ClearList");
  IconList* l = ListFor(list);
  if (l) l->Clear();
}

int Win32Toolkit::DefinePictureCell(ControlId list, const Rect& place, bool stretched) {
  CheckUi("DefinePictureCell");
  IconList* l = ListFor(list);
  return l ? l->DefinePicture(place, stretched) : 0;
}

int Win32Toolkit::DefineTextCell(ControlId list, const Rect& place, std::string_view fontName, int fontSize,
                                 const Rgba& color, TextAlign align) {
  CheckUi("DefineTextCell");
  IconList* l = ListFor(list);
  if (!l) return 0;
  const CellFont font{skin_.Family(WideFromGbk(fontName)), PointsToPixels(fontSize), false};
  return l->DefineText(place, font, color, align);
}

int Win32Toolkit::AppendItem(ControlId list) {
  CheckUi("AppendItem");
  IconList* l = ListFor(list);
  return l ? l->Append() : 0;
}

int Win32Toolkit::ItemCount(ControlId list) {
  CheckUi("ItemCount");
  IconList* l = ListFor(list);
  return l ? l->Count() : 0;
}

void Win32Toolkit::SetCellPicture(ControlId list, int item, int cell, ControlId imageList, int imageIndex) {
  CheckUi("SetCellPicture");
  IconList* l = ListFor(list);
  Node* store = FindType(imageList, Type::ImageList);
  if (l && store) l->SetPicture(item, cell, store->images, imageIndex);
}

void Win32Toolkit::ClearCellPicture(ControlId list, int item, int cell) {
  CheckUi("ClearCellPicture");
  IconList* l = ListFor(list);
  if (l) l->ClearPicture(item, cell);
}

void Win32Toolkit::SetCellText(ControlId list, int item, int cell, std::string_view text) {
  CheckUi("SetCellText");
  IconList* l = ListFor(list);
  if (l) l->SetText(item, cell, WideFromGbk(text));
}

void Win32Toolkit::SelectItem(ControlId list, int item) {
  CheckUi("SelectItem");
  IconList* l = ListFor(list);
  if (l) l->Select(item);
}

void Win32Toolkit::Redraw(ControlId list) {
  CheckUi("Redraw");
  IconList* l = ListFor(list);
  if (l) l->Redraw();
}

void Win32Toolkit::Navigate(ControlId webView, std::string_view address) {
  CheckUi("Navigate");
  Node* node = FindControlKind(webView, ControlKind::WebView);
  if (node && node->web) node->web->Navigate(WideFromGbk(address));
}

}  // namespace talvane::win32
