#pragma once
// What the picture viewer needs of the page strip that owns it, beyond what every viewer
// needs. The strip implements it.
#include <QImage>
#include <QString>

#include "viewers/viewerowner.h"

namespace kelpo {

class TPictureOwner : public TViewerOwner {
 public:
  // Stores Image into the selected page as type ftype (1 to 6), converting the page when the
  // type differs. Throws (std::exception) when nothing could be stored.
  virtual void SaveImage(const QImage& Image, int ftype) = 0;
  // Stores a file of type ftype (1 to 6), already encoded, into the selected page as
  // SaveImage does. Throws (std::exception) when nothing could be stored.
  virtual void SavePageFile(const QByteArray& encoded, int ftype) = 0;
  // A picture edited in a file on disk was written back to Path.
  virtual void SaveImage(const QString& Path, int ftype) = 0;

 protected:
  ~TPictureOwner() = default;
};

}  // namespace kelpo
