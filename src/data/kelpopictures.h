#pragma once
// The pictures of the main data module's image lists, by the numbers the screens use.
namespace kelpo {

class TImageList;

// ImageList: the typing screens' buttons, tabs and list icons.
enum KelpoImage : int {
  kImageSave = 33,         // popup menu of the page-image strip: "Сохранить"
  kImageDelete = 34,       // "Удалить"
  kImageCopy = 35,         // "Копировать в буфер"
  kImagePaste = 36,        // "Вставить из буфера"
  kImagePages = 42,        // the record has page images of its own
  kImageDocuments = 44,    // the archival file has documents
  kImageChildPages = 45,   // only the file's documents have page images
};

// ImageList1: the start page's recent files and the page-image strip's popup menu.
inline constexpr int kImageDatabaseFile = 0;

// Puts the pictures into the lists (16 by 16 each).
void FillImageList(TImageList& list);
void FillImageList1(TImageList& list);

}  // namespace kelpo
