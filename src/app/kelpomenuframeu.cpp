/*
 * Runs the start page, with a white centred panel holding a heading, fixed links to create or open
 * a file, and a list of recent files. ShowFrame reloads the recent paths and builds one link per
 * non-empty path, and ExitFrame deletes them again, so the list is rebuilt every time the page
 * shows. Creating copies the template over the chosen file and then opens it; opening, from the
 * dialog or from a recent link, goes through OpenFile. A successful open records the path as
 * recent, writes the folder and file name into the main frame's status label, and posts a switch
 * to the file list or the card list.
 */
#include "app/kelpomenuframeu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/kelpomainframeu.h"
#include "common/kelpovars.h"
#include "common/sharedplaces.h"
#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/aweblabel.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "data/openingfailure.h"
#include "frames/frameswitch.h"
#include "platform/db/field.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {
namespace {

// These codes are the ones the main frame's InitFrame builds as the file table and the card table.
constexpr int kFileList = 36;
constexpr int kCardList = 49;

// The glyph of the recent-file links: a small database drum.
QImage drawRecentGlyph() {
  // Filled with transparency first because a new QImage is uninitialised. The lighter top ellipse
  // is drawn last so it lies over the body's upper edge.
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x20, 0x50, 0x90), 1));
  p.setBrush(QColor(0x9C, 0xC4, 0xEC));
  p.drawRect(QRectF(2.5, 3.5, 11, 9));
  p.drawEllipse(QRectF(2.5, 10, 11, 4.5));
  p.setBrush(QColor(0xC8, 0xE0, 0xF8));
  p.drawEllipse(QRectF(2.5, 1.5, 11, 4.5));
  return image;
}

TaWebLabel* link(QWidget* parent, const char* name, const QString& caption, int top) {
  auto* label = new TaWebLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->SetCaption(caption);
  label->SetCanSelect(false);
  // x 15 matches the recent links, so all links line up; top is in pixels inside Panel1.
  label->move(15, top);
  label->show();
  return label;
}

// Null when MainFrame is null or of another type; setStatus then does nothing.
TKelpoMainFrame* kelpoMainFrame() { return dynamic_cast<TKelpoMainFrame*>(MainFrame); }

}  // namespace

TKelpoMenuFrame::TKelpoMenuFrame(QWidget* owner) : TBaseFrame(owner), recentGlyph_(drawRecentGlyph()) {
  setObjectName(QStringLiteral("KelpoMenuFrame"));
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(grey);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);

  Panel2 = new QLabel(QStringLiteral("Создать / открыть файл"), Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setAutoFillBackground(true);
  QPalette sky = Panel2->palette();
  sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
  Panel2->setPalette(sky);

  aWebLabel1 = link(Panel1, "aWebLabel1", QStringLiteral("Создать новый"), 40);
  aWebLabel2 = link(Panel1, "aWebLabel2", QStringLiteral("Открыть"), 65);
  connect(aWebLabel1, &TaWebLabel::OnSelect, this, [this] { aWebLabel1Select(); });
  connect(aWebLabel2, &TaWebLabel::OnSelect, this, [this] { aWebLabel2Select(); });
  Label1 = new QLabel(QStringLiteral("Последние:"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(15, 90);
  // Called once here so the panel has its geometry before the first resize event.
  FrameResize();
}

QString TKelpoMenuFrame::DialogFolder() const {
  return TerminalMode ? UserJobFolder()
                      : ProgramFolder() + QStringLiteral("FDB");
}

void TKelpoMenuFrame::FrameResize() {
  TBaseFrame::FrameResize();
  // FrameResize can run before the panels exist, so it returns early until Panel1 is made.
  if (!Panel1) return;
  // Example: width 805 gives 563.5, which rounds to 564, and the left edge (805-564)/2 = 120.
  // Width 815 gives 570.5, which rounds to 570.
  const int w = int(std::nearbyint(0.7 * width()));  // halves go to the even neighbour
  const int h = int(std::nearbyint(0.9 * height()));
  Panel1->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  Panel2->setGeometry(Panel1->contentsRect().left(), Panel1->contentsRect().top(), Panel1->contentsRect().width(), 24);
  for (int i = 0; i < kRecentPathCount; ++i) {
    // Recent links keep a 15 px margin on each side, hence the width minus 30.
    if (auto* l = Panel1->findChild<TaWebLabel*>(QStringLiteral("weblabel%1").arg(i)))
      l->resize(Panel1->width() - 30, l->height());
  }
}

void TKelpoMenuFrame::ShowFrame() {
  TBaseFrame::ShowFrame();
  // Settings slots are numbered from 1 and the array from 0, so slot i holds recent path i+1.
  for (int i = 0; i < kRecentPathCount; ++i) RecentPaths[size_t(i)] = ReadRecentPath(i + 1);
  createRecentLinks();
}

void TKelpoMenuFrame::ExitFrame() {
  freeRecentLinks();
  TBaseFrame::ExitFrame();
}

void TKelpoMenuFrame::createRecentLinks() {
  // Links from an earlier showing are freed first. freeRecentLinks deletes one child per name, so
  // a duplicate name would survive it.
  freeRecentLinks();
  for (int i = 0; i < kRecentPathCount; ++i) {
    const QString& path = RecentPaths[size_t(i)];
    // A skipped empty slot keeps its row, because the position uses i: slot 2 always sits at y
    // 170, even below a gap.
    if (path.isEmpty()) continue;
    auto* label = new TaWebLabel(Panel1);
    label->setObjectName(QStringLiteral("weblabel%1").arg(i));
    label->SetCanSelect(false);
    label->SetGlyph(recentGlyph_);
    label->SetCaption(path);
    label->move(15, 120 + 25 * i);
    label->resize(Panel1->width() - 30, label->height());
    // Widgets made after their parent is visible stay hidden until shown, and this runs from
    // ShowFrame.
    label->show();
    // The lambda captures the label, so wlSelect gets the link that was clicked.
    connect(label, &TaWebLabel::OnSelect, this, [this, label] { wlSelect(label); });
  }
}

void TKelpoMenuFrame::freeRecentLinks() {
  for (int i = 0; i < kRecentPathCount; ++i)
    delete Panel1->findChild<TaWebLabel*>(QStringLiteral("weblabel%1").arg(i));
}

void TKelpoMenuFrame::setStatus(const QString& db, const QString& fn) {
  if (TKelpoMainFrame* main = kelpoMainFrame()) {
    main->SLabel->SetParam(QStringLiteral("db"), db);
    main->SLabel->SetParam(QStringLiteral("fn"), fn);
  }
}

// The steps are to check the template, close the target if it is the open base, copy to a
// temporary sibling, set the mode, and rename over the target.
bool TKelpoMenuFrame::copyTemplate(const QString& target) {
  const QString templ = ProgramFolder() + QStringLiteral("Templates/kelpo10.fdb");
  const QFileInfo targetInfo(target);
  QFile source(templ);
  if (!source.exists()) {
    ShowError(QStringLiteral("Не найден шаблон базы данных ") + templ + QStringLiteral(" !"));
    return false;
  }
  // The engine must not hold the file that is about to be replaced; from here on no file is open.
  if (KelpoDM && KelpoDM->ibase.Connected() &&
      QFileInfo(KelpoDM->ibase.DatabaseName()).canonicalFilePath() == targetInfo.canonicalFilePath()) {
    KelpoDM->CloseBase();
    setStatus(QString(), QString());
  }

  // Example: /data/job.fdb gets /data/.job.fdb.new. The temporary file sits in the target's
  // folder, so the rename stays on one file system. A stale copy is removed first because
  // QFile::copy does not overwrite.
  const QString temp = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".new");
  QFile::remove(temp);
  if (!source.copy(temp)) {
    ShowError(QStringLiteral("Не удалось создать файл ") + target + QStringLiteral(" :\r") + SystemErrorText(errno));
    QFile::remove(temp);
    return false;
  }
  // The template's own mode is read-only for the group: the job file is for every member of
  // the installation's group to write (its folder, when shared, gives it the group).
  QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                  (QFile::permissions(temp) & QFile::ReadOther));
  std::error_code error;
  std::filesystem::rename(temp.toStdString(), target.toStdString(), error);  // replaces atomically
  if (error) {
    ShowError(QStringLiteral("Не удалось создать файл ") + target + QStringLiteral(" :\r") +
              QString::fromLocal8Bit(error.message().c_str()));
    // The temporary file is removed, so a failed rename leaves the target as it was.
    QFile::remove(temp);
    return false;
  }
  return true;
}

void TKelpoMenuFrame::aWebLabel1Select() {
  if (!AskYesNo(QStringLiteral("Создать новую БД?"))) return;
  QString path = FileDialogs().getSaveFileName(QString(), DialogFolder(), DialogFilter(), QStringLiteral("fdb"));
  if (path.isEmpty()) return;
  // A name with no suffix gets .fdb: "job" becomes "job.fdb", while "job.old" stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fdb");
  // Refused before anything is written: the new file could never be opened.
  if (const QString refusal = EngineRefusesPath(path); !refusal.isEmpty()) {
    ShowError(refusal);
    return;
  }
  if (QFileInfo::exists(path) &&
      MessageDlg(QStringLiteral("Файл будет заменён!"), MsgType::Warning, mbOK | mbCancel) != mbOK)
    return;
  // copyTemplate has already shown why it failed.
  if (!copyTemplate(path)) return;
  AddRecentPath(path);
  // The path is recorded as recent before the open is tried; a failed open clears the status line.
  if (KelpoDM && KelpoDM->OpenLocalBase(path)) {
    const QFileInfo info(path);
    setStatus(info.absolutePath() + QLatin1Char('/'), info.fileName());
    PostFrameSwitch(kFileList, 0);
  } else {
    setStatus(QString(), QString());
    ShowError(QStringLiteral("Ошибка открытия ") + path + QStringLiteral(" !"));
  }
}

void TKelpoMenuFrame::aWebLabel2Select() {
  const QString path = FileDialogs().getOpenFileName(QString(), DialogFolder(), DialogFilter());
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) OpenFile(path);
}

void TKelpoMenuFrame::wlSelect(QObject* sender) {
  // A recent link's caption is its full path.
  if (auto* label = qobject_cast<TaWebLabel*>(sender)) OpenFile(label->Caption());
}

bool TKelpoMenuFrame::OpenFile(const QString& fn) {
  if (!KelpoDM || !KelpoDM->OpenLocalBase(fn)) {
    ShowError(QStringLiteral("Ошибка открытия ") + fn + QStringLiteral(" !"));
    return false;
  }
  AddRecentPath(fn);
  // The folder comes from the engine's database name and the file name from fn.
  setStatus(QFileInfo(KelpoDM->ibase.DatabaseName()).absolutePath() + QLatin1Char('/'), QFileInfo(fn).fileName());

  // Runs a one-value query on the shared Query and closes it before and after, so the query is
  // left closed for other users.
  auto count = [](const QString& sql) {
    db::Query& q = KelpoDM->Query;
    q.Close();
    q.SetSQL(sql);
    q.ExecQuery();
    const qint64 n = q.Fields(0).AsInt64();
    q.Close();
    return n;
  };
  // More cards than files and documents together? Counting every file of a job of a million
  // would cost a second before any list shows: the cards are counted through the KTYPE index,
  // and the files and documents only up to that number.
  const qint64 cards = count(QStringLiteral("select count(*) from katalog where ktype=0"));
  const qint64 filesAndDocuments =
      cards == 0 ? 0
                 : count(QStringLiteral("select count(*) from (select first %1 ktype from katalog where ktype!=0)").arg(cards));
  // Example: with 3 cards and 10 other rows, the capped count is 3, and 3 < 3 is false, so the
  // file list opens. With 2 other rows it is 2 < 3, so the card list opens. With no cards both
  // counts are 0, so the file list opens.
  PostFrameSwitch(filesAndDocuments < cards ? kCardList : kFileList, 0);
  return true;
}

}  // namespace kelpo
