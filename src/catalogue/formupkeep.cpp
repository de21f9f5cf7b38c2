/*
 * Shared pieces of the record forms: builders for the link line, bottom tabs and caption panel,
 * helpers that keep the tab picture and caption text in step with a dataset, the sub-frame switch,
 * and the sorting-date rule. The date rule is an event filter owned by the watched widget: each
 * key release tries ApplySortDate on the start-date text and, when that fails, SortDateRefusal
 * gives the reason as a tool tip.
 */
#include "catalogue/formupkeep.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolTip>

#include "common/vars.h"
#include "controls/adbdateedit.h"
#include "controls/adbweblabel.h"
#include "frames/frameswitch.h"
#include "data/kelpodmod.h"
#include "data/kelpopictures.h"
#include "frames/baseformframe.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace kelpo {
namespace {

// Both the tab caption and the key by which ShowFilesTabPicture finds that tab.
const QString kFilesTab = QStringLiteral("Файлы");

class SortDateRule : public QObject {
 public:
  SortDateRule(QWidget* watched, QLineEdit* date1, TaDBDateEdit* dataSort)
      : QObject(watched), watched_(watched), date1_(date1), dataSort_(dataSort) {}

  // Both branches act only on key releases in the watched widget; returning false lets every event
  // go on to it unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::KeyRelease && !ApplySortDate(date1_->text(), *dataSort_))
      TellRefusal();
    else if (watched == watched_ && event->type() == QEvent::KeyRelease)
      date1_->setToolTip(QString());
    return false;
  }

 private:
  // Said once per text: the hint is not repeated on every key that leaves the text as it is.
  void TellRefusal() {
    // Outside editing the reason is empty, which clears and hides an earlier hint.
    const QString why = dataSort_->DataLink().Editing() ? SortDateRefusal(date1_->text()) : QString();
    if (why == date1_->toolTip()) return;
    date1_->setToolTip(why);
    if (why.isEmpty()) return QToolTip::hideText();
    QToolTip::showText(date1_->mapToGlobal(QPoint(0, date1_->height())), why, date1_);
  }

  QWidget* watched_;
  QLineEdit* date1_;
  TaDBDateEdit* dataSort_;
};

}  // namespace

void FocusProposal(QWidget* editor) {
  editor->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
}

FileLinkLine MakeFileLinkLine(QWidget* frame) {
  auto* panel = new QFrame(frame);
  panel->setObjectName(QStringLiteral("FondPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* label = new TaDBWebLabel(panel);
  label->setObjectName(QStringLiteral("aDBWebLabel3"));
  label->SetCanSelect(false);
  label->setCursor(Qt::PointingHandCursor);
  label->SetDataField(QStringLiteral("FULLCAPTION"));
  if (KelpoDM) label->SetDataSource(&KelpoDM->DSDelo);
  label->move(8, 7);
  QObject::connect(label, &TaWebLabel::OnSelect, label, [] { OpenFileForm(); });
  return {panel, label};
}

void OpenFileForm() {
  FrameSwitchPending = true;
  PostFrameSwitch(46, 0);
}

void SetupBottomTabs(QTabBar& tabs, const QString& recordCaption) {
  // Any existing tabs are removed below, so repeated calls leave exactly two: the caption at index
  // 0 and the files tab at index 1.
  tabs.setShape(QTabBar::RoundedSouth);
  tabs.setDrawBase(false);
  tabs.setIconSize(QSize(16, 16));
  while (tabs.count() > 0) tabs.removeTab(0);
  tabs.addTab(recordCaption);
  tabs.addTab(kFilesTab);
}

void ShowFilesTabPicture(QTabBar& tabs, db::Dataset* ds) {
  bool pages = false;
  // No dataset, a closed or empty one, or a missing FILECOUNT field all mean no picture.
  if (ds && ds->Active() && !ds->IsEmpty())
    if (const db::Field* count = ds->FindField(QStringLiteral("FILECOUNT"))) pages = count->AsIntegerOr(0) > 0;
  for (int i = 0; i < tabs.count(); ++i) {
    const bool picture = pages && tabs.tabText(i) == kFilesTab && KelpoDM;
    // Set only on a change: the tab bar lays itself out anew on every icon it is given.
    if (picture == !tabs.tabIcon(i).isNull()) continue;
    tabs.setTabIcon(i, picture ? KelpoDM->ImageList.Icon(kImagePages) : QIcon());
  }
}

QLabel* MakeInfoPanel(QWidget* form) {
  auto* info = new QLabel(form);
  info->setObjectName(QStringLiteral("InfoPanel"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  info->setFont(font);
  info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  info->setFrameStyle(QFrame::Panel | QFrame::Raised);
  info->setTextFormat(Qt::PlainText);
  info->hide();
  return info;
}

void ShowRecordInfo(QLabel& info, const QTabBar& tabs, db::Dataset* ds, const QString& prefix) {
  // Index 1 is the files tab as SetupBottomTabs builds it; on any other tab the text is left as it
  // was.
  if (tabs.currentIndex() != 1) return;
  QString line;
  if (ds && ds->Active() && !ds->IsEmpty())
    line = prefix + ds->FieldByName(QStringLiteral("FULLNOMER")).AsString() + QStringLiteral(". \"") +
           ds->FieldByName(QStringLiteral("NAME")).AsString() + QLatin1Char('"');
  info.setText(line);
}

int PlaceInfoPanel(QLabel& info, bool filesTab, int top, int width) {
  // Zero height on other tabs lets the caller stack the next widget at the same top; on the files
  // tab with top 100 and width 500 the panel takes (0, 100, 500, 30) and 30 is returned.
  const int height = filesTab ? 30 : 0;
  info.setGeometry(0, top, width, height);
  info.setVisible(filesTab);
  return height;
}

void SwitchSubFrame(TBaseFormFrame& form, QWidget* target) {
  QWidget* current = form.CurrentFrame;
  if (current) {
    // The old frame is told it is left before being hidden; a plain widget is only hidden.
    if (auto* frame = qobject_cast<TBaseFrame*>(current)) frame->ExitFrame();
    current->hide();
  }
  // With a null target CurrentFrame stays, so the frame just left is entered and shown again.
  if (target) form.CurrentFrame = target;
  QWidget* shown = form.CurrentFrame;
  if (!shown) return;
  // Reparenting only when needed, then FrameResize before ShowFrame, so the frame sits inside the
  // form and is laid out before it becomes visible.
  if (shown->parentWidget() != &form) shown->setParent(&form);
  form.FrameResize();
  if (auto* frame = qobject_cast<TBaseFrame*>(shown)) frame->ShowFrame();
  shown->show();
}

void AttachSortDateRule(QLineEdit* date1, TaDBDateEdit* dataSort) { AttachSortDateRule(date1, date1, dataSort); }

void AttachSortDateRule(QWidget* watched, QLineEdit* date1, TaDBDateEdit* dataSort) {
  watched->installEventFilter(new SortDateRule(watched, date1, dataSort));
}

QString SortDateRefusal(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
  const QRegularExpressionMatch m = whole.match(text);
  // Texts not shaped d.m.yyyy (one or two digits for day and month) and texts the date parser
  // accepts both get no reason.
  if (!m.hasMatch() || TaDBDateEdit::ParseDate(text).isValid()) return {};
  static const char* const kInMonth[12] = {"январе", "феврале", "марте",    "апреле",  "мае",    "июне",
                                           "июле",   "августе", "сентябре", "октябре", "ноябре", "декабре"};
  const int day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
  const QString head = QStringLiteral("Дата сортировки не установлена: «%1» — ").arg(text.trimmed());
  // The month is checked first because it indexes kInMonth and fixes the month length.
  if (month < 1 || month > 12) return head + QStringLiteral("месяца %1 нет, их 12").arg(month);
  const int days = QDate(year, month, 1).daysInMonth();
  // Example: "31.02.2020" has month 2 and February 2020 has 29 days, so the text reads "в феврале
  // 2020 года 29 дней"; only a 31-day month takes "день".
  if (day < 1 || day > days)
    return head + QStringLiteral("в %1 %2 года %3 %4")
                      .arg(QString::fromUtf8(kInMonth[month - 1]))
                      .arg(year)
                      .arg(days)
                      .arg(days == 31 ? QStringLiteral("день") : QStringLiteral("дней"));
  return head + QStringLiteral("такой даты нет");
}

bool ApplySortDate(const QString& text, TaDBDateEdit& dataSort) {
  TFieldDataLink& link = dataSort.DataLink();
  db::Field* field = link.GetField();
  // Nothing is written unless the editor has a field and its record is being edited.
  if (!field || !link.Editing()) return false;
  const QDate date = TaDBDateEdit::ParseDate(text);
  if (!date.isValid()) return false;
  field->SetAsDateTime(QDateTime(date, QTime(0, 0)));
  return true;
}

}  // namespace kelpo
