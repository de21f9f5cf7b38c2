#include "viewers/editviewframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "common/formatting.h"
#include "platform/system/programend.h"
#include "platform/ui/dialogservice.h"
#include "viewers/viewerowner.h"

namespace kelpo {

TEditViewFrame::TEditViewFrame(TViewerOwner* owner, QWidget* parent) : TViewerFrame(owner, parent) {}

void TEditViewFrame::SetUp(QWidget* editor) {
  editor_ = editor;
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  SaveBtn = new QPushButton(QStringLiteral("Сохранить"), Panel1);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  SaveBtn->setToolTip(QStringLiteral("Сохранить Ctrl+S"));
  CancelBtn = new QPushButton(QStringLiteral("Отменить"), Panel1);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setToolTip(QStringLiteral("Отменить изменения Esc"));
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  PartLabel = new QLabel(Panel1);
  PartLabel->setObjectName(QStringLiteral("PartLabel"));
  PartLabel->setWordWrap(true);
  PartLabel->hide();
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(2, 2, 2, 2);
  buttons->addWidget(SaveBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(PartLabel, 1);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(editor, 1);
  layout->addWidget(Panel1);
  connect(SaveBtn, &QPushButton::clicked, this, &TEditViewFrame::SaveBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TEditViewFrame::CancelBtnClick);
  // The keys the hints name act only while the buttons do.
  auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(save, &QShortcut::activated, this, [this] {
    if (SaveBtn->isEnabled()) SaveBtnClick();
  });
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(cancel, &QShortcut::activated, this, [this] {
    if (CancelBtn->isEnabled()) CancelBtnClick();
  });
}

void TEditViewFrame::SetReadOnly(bool Value) {
  editor_->setEnabled(!Value);
  // Only the beginning of a large file is shown: it can be read and scrolled, never edited.
  editor_->setProperty("readOnly", partial_);
}

bool TEditViewFrame::Modified() const { return SaveBtn->isEnabled(); }

void TEditViewFrame::LoadBytes(const QByteArray& bytes, bool ReadOnly) {
  const qsizetype limit = ShownBytes();
  partial_ = bytes.size() > limit;
  // The beginning up to its last line end, so that no line or character is cut.
  qsizetype shown = bytes.size();
  if (partial_) {
    const qsizetype lineEnd = bytes.lastIndexOf('\n', limit - 1);
    shown = lineEnd > 0 ? lineEnd + 1 : limit;
    // UTF-16 keeps whole two-byte units.
    if ((bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) && shown % 2 != 0) ++shown;
  }
  MStream = partial_ ? bytes.left(shown) : bytes;
  fileSize_ = bytes.size();
  PageGuid = Owner() ? Owner()->SelectedGuid() : QString();
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  if (!Fill()) return;
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  SetReadOnly(ReadOnly);
}

bool TEditViewFrame::Fill() {
  const QPointer<TEditViewFrame> alive(this);
  loading_ = true;
  const qsizetype filled = FillEditor(MStream);
  if (!alive) return false;
  loading_ = false;
  if (filled == kFillAbandoned) return false;
  ShowPart(filled);
  return true;
}

void TEditViewFrame::ShowPart(qsizetype filled) {
  partial_ = fileSize_ > MStream.size() || filled < MStream.size();
  PartLabel->setVisible(partial_);
  if (partial_)
    PartLabel->setText(QStringLiteral("Показано начало файла: %1 из %2, только для чтения. "
                                      "Весь файл можно сохранить на диск кнопкой «S».")
                           .arg(FileSizeText(qMin(filled, MStream.size())), FileSizeText(fileSize_)));
}

void TEditViewFrame::ForgetFile() {
  partial_ = false;
  fileSize_ = 0;
  PartLabel->hide();
  MStream.clear();
  PageGuid.clear();
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
}

void TEditViewFrame::EditorChanged() {
  if (loading_) return;
  SaveBtn->setEnabled(true);
  CancelBtn->setEnabled(true);
}

bool TEditViewFrame::Store() {
  bool cancel = false;
  const QByteArray bytes = EditorBytes(&cancel);
  if (cancel) return false;
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  if (!Owner()) return false;
  try {
    if (!Owner()->SaveStream(bytes, PageGuid)) {
      // The user took the page as another user stored it: shown again when it is on view.
      if (Owner()->SelectedGuid() == PageGuid) Owner()->ViewPicFromBase();
      return false;
    }
  } catch (const std::exception& e) {
    // Nothing was stored: the typing stays, and can be saved again.
    SaveBtn->setEnabled(true);
    CancelBtn->setEnabled(true);
    ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  MStream = bytes;
  fileSize_ = bytes.size();
  return true;
}

void TEditViewFrame::SaveBtnClick() {
  if (Store() && Owner()) Owner()->ViewPicFromBase();
}

void TEditViewFrame::CancelBtnClick() {
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  // Read again, the file may stop short of its end (Esc): then it is no longer editable.
  if (Fill()) editor_->setProperty("readOnly", partial_);
}

bool TEditViewFrame::AskSaveChanges(bool mayCancel) {
  if (!Modified()) return true;
  if (ProgramEndRequested()) {
    Store();  // the program is ending: the typing is kept as a record being typed is posted, unasked
  } else {
    const int answer = MessageDlg(QStringLiteral("Сохранить изменения?"), MsgType::Confirmation,
                                  mbYes | mbNo | (mayCancel ? mbCancel : 0));
    if (answer == mbCancel) return false;
    if (answer == mbYes) Store();
  }
  // Whatever the answer, the typing belongs to the page being left.
  SaveBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  return true;
}

}  // namespace kelpo
