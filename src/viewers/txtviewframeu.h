#pragma once
// The viewer of TXT pages: the text in an editable memo, stored back in the encoding and
// with the line ends it was read with (see textencoding.h).
#include "viewers/editviewframe.h"
#include "viewers/textencoding.h"

class QPlainTextEdit;

namespace kelpo {

class TTxtViewFrame : public TEditViewFrame {
  Q_OBJECT
 public:
  TTxtViewFrame(TViewerOwner* owner, QWidget* parent);

  TViewerKind Kind() const override { return TViewerKind::Txt; }
  void Clear() override;
  void LoadTxt(const QByteArray& Stream, bool ReadOnly);
  // The path loader, which nothing in this system calls: the file goes straight to the memo.
  void LoadFile(const QString& Path, bool ReadOnly);

  QPlainTextEdit* cxMemo1 = nullptr;
  TTextFormat Format;  // how the loaded file was stored

 protected:
  qsizetype FillEditor(const QByteArray& bytes) override;
  QByteArray EditorBytes(bool* cancel) override;
};

}  // namespace kelpo
