#pragma once
// The common base of the attachment viewers: the strip creates one by file type
// (CreateViewerFrame), parents it, feeds it and frees it. User-interface thread only.
#include <QWidget>

namespace kelpo {

class TViewerOwner;

// The viewer classes, one per row of the file-type table of the strip's file mode.
enum class TViewerKind { None, Picture, Pdf, Txt, Rtf, Office, Web, Media };

// The class that shows a page of file type fType: None for 0 and codes above 23.
TViewerKind ViewerKindOf(int fType);

class TViewerFrame : public QWidget {
  Q_OBJECT
 public:
  TViewerFrame(TViewerOwner* owner, QWidget* parent);

  virtual TViewerKind Kind() const = 0;
  // Empties the viewer (the strip's clearing before a reload).
  virtual void Clear() = 0;
  // Called before the strip shows another page, mode, record or reload, or is left: a viewer
  // holding unsaved typing asks "Сохранить изменения?" and saves on "Да". With mayCancel the
  // question also offers "Отмена": false then, and the typing stays as it is.
  virtual bool AskSaveChanges(bool mayCancel = false) { return true; }

 protected:
  TViewerOwner* Owner() const { return owner_; }

 private:
  TViewerOwner* owner_;  // not owned; may be null
};

}  // namespace kelpo
