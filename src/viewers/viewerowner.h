#pragma once
// What an attachment viewer needs of the page strip that owns it. The strip implements it;
// the viewers never see the strip itself (this folder does not link src/images/).
#include <QByteArray>
#include <QString>

namespace kelpo {

class TViewerOwner {
 public:
  // Replaces the file of the page guid by stream. guid is the page the text was loaded from,
  // which need not be the selected one any more. False when another user had changed the page
  // meanwhile and the user took the stored page: nothing was written. Throws (std::exception)
  // when nothing could be stored, for instance when the page is gone.
  virtual bool SaveStream(const QByteArray& stream, const QString& guid) = 0;
  // Reads the selected page again and hands it to the viewer.
  virtual void ViewPicFromBase() = 0;
  // The Guid of the page being handed to the viewer; empty when none is selected.
  virtual QString SelectedGuid() const = 0;

 protected:
  ~TViewerOwner() = default;
};

}  // namespace kelpo
