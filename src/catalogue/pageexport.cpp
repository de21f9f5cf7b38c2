/*
 * Exports the stored page images of one section into a chosen folder. RunPageExport counts the
 * pages and asks for the folder. It then makes a dry pass (ExistingTargets) to find names already
 * present, asks before replacing them and makes the small/ subfolder. Run then writes each row's
 * original image and, for picture types, its thumbnail, reporting progress. Both passes walk the
 * same source query and name rows with NextNames, whose sets of used names are reset before each
 * pass so that both give the same names and copy numbers.
 */
#include "catalogue/pageexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "common/filetypes.h"
#include "common/formatting.h"
#include "common/vars.h"
#include "controls/appsplash.h"
#include "data/kelpodmod.h"
#include "platform/db/query.h"
#include "platform/system/programend.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

namespace {

// The bound, in UTF-8 bytes, that PageName keeps a whole page name within.
constexpr int kMaxNameBytes = 255;
const QString kSaving = QStringLiteral("Сохранение файлов...");

QString Field(db::Query& q, const char* name) { return q.FieldByName(QLatin1String(name)).AsString(); }
int IntField(db::Query& q, const char* name) { return q.FieldByName(QLatin1String(name)).AsIntegerOr(0); }

// Characters that a file name cannot hold on the systems the folder may be taken to, and
// the separators that would lead into another folder.
QString CleanNumber(QString s) {
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
  }
  return s;
}

// The message is what, the name, ":\r" and the system's text for error; RunPageExport catches it
// as std::exception.
[[noreturn]] void Fail(const QString& what, const QString& name, int error) {
  throw std::runtime_error((what + QStringLiteral(" ") + name + QStringLiteral(":\r") +
                            SystemErrorText(error))
                               .toStdString());
}

// Writes into folder and nowhere else: the name holds no separator, and a symbolic link of
// that name is refused rather than followed.
void WriteInside(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
  // O_NOFOLLOW makes open fail on a symbolic link of that name; O_TRUNC replaces an existing file,
  // which the user has agreed to.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Fail(QStringLiteral("Не удалось записать файл"), name, errno);
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, static_cast<size_t>(left));
    // A write interrupted by a signal is retried.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of zero bytes sets no errno, so it is reported as ENOSPC; the descriptor is closed
      // before the throw.
      const int e = w < 0 ? errno : ENOSPC;
      ::close(fd);
      Fail(QStringLiteral("Не удалось записать файл"), name, e);
    }
    p += w;
    left -= w;
  }
  // close can report a delayed write error, so its failure counts as a failed write too.
  if (::close(fd) != 0) Fail(QStringLiteral("Не удалось записать файл"), name, errno);
}

const char* CountSql(TExportSection section) {
  // Delo counts pages whose record has ktype other than 0, Kat those with ktype 0; a page with no
  // catalogue record has a null ktype and is counted in neither.
  return section == TExportSection::Delo
             ? "select count(*) from images i left join katalog k on i.guid_rec=k.guid where k.ktype!=0"
             : "select count(*) from images i left join katalog k on i.guid_rec=k.guid where k.ktype=0";
}

}  // namespace

TPageExport::TPageExport(QString folder, db::Query& source, TExportSection section, TProgress progress)
    : folder_(std::move(folder)), source_(source), section_(section), progress_(std::move(progress)) {}

int TPageExport::Count(db::Database& database, db::Transaction& transaction, TExportSection section) {
  db::Query q(database, &transaction);
  q.SetSQL(QLatin1String(CountSql(section)));
  q.ExecQuery();
  // No result row counts as 0.
  const int n = q.Eof() ? 0 : q.Fields(0).AsIntegerOr(0);
  q.Close();
  return n;
}

QString TPageExport::PageName(const QString& number, int nom, const QString& ext, int copy) {
  // nom 3, ext "tif" and copy 2 give the tail "_3 (2).tif"; copy 1 gives "_3.tif".
  const QString tail = QLatin1Char('_') + QString::number(nom) +
                       (copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString()) + QLatin1Char('.') + ext;
  QString head = CleanNumber(number);
  // A leading dot would hide the file (and "." or ".." name folders).
  for (qsizetype i = 0; i < head.size() && head[i] == QLatin1Char('.'); ++i) head[i] = QLatin1Char('_');
  // A long Cyrillic cipher takes two bytes a letter: the number gives way, never NOM or EXT.
  while (!head.isEmpty() && (head + tail).toUtf8().size() > kMaxNameBytes) {
    // One UTF-16 unit goes at a time, and a second when that leaves a high surrogate at the end,
    // so a surrogate pair is never split; the loop ends on an empty head even if the tail alone is
    // too long.
    head.chop(1);
    if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
  }
  return head + tail;
}

QString TPageExport::NumberPart() const {
  // Kat names by the cipher CODE; otherwise DELO 12 and NOMER 5 give "Д12_ЛЛ5", and a negative
  // KTYPE gives "Д5".
  if (section_ == TExportSection::Kat) return Field(source_, "CODE");
  if (IntField(source_, "KTYPE") < 0) return QStringLiteral("Д") + Field(source_, "NOMER");
  return QStringLiteral("Д") + Field(source_, "DELO") + QStringLiteral("_ЛЛ") + Field(source_, "NOMER");
}

void TPageExport::ResetNames() {
  pageNames_.clear();
  smallNames_.clear();
  renamed_ = 0;
}

void TPageExport::NextNames(QString* page, QString* small) {
  const int type = IntField(source_, "ID_TYPE");
  const int nom = IntField(source_, "NOM");
  const QString ext = FileTypeExt(type);
  const QString number = NumberPart();
  // Copy numbers are tried upward from 1 until both the page name and the thumbnail name are
  // unused: two rows with number "Д7", NOM 1 and ext "tif" give "Д7_1.tif", then "Д7_1 (2).tif".
  int copy = 1;
  for (;; ++copy) {
    *page = PageName(number, nom, ext, copy);
    small->clear();
    // The thumbnail takes the page name with its extension replaced: "Д7_1.tif" becomes
    // "Д7_1.jpg".
    if (IsPictureType(type)) *small = page->left(page->size() - ext.size()) + QStringLiteral("jpg");
    // Pages of one stem but another type share their thumbnail's name.
    if (!pageNames_.contains(*page) && (small->isEmpty() || !smallNames_.contains(*small))) break;
  }
  // renamed_ counts rows that needed a copy mark, not the copies tried.
  if (copy > 1) ++renamed_;
  pageNames_.insert(*page);
  if (!small->isEmpty()) smallNames_.insert(*small);
}

int TPageExport::ExistingTargets() {
  // Starts from empty name sets, so this pass gives the same names and copy numbers as Run will.
  ResetNames();
  const QDir dir(folder_);
  int existing = 0;
  try {
    source_.Close();
    source_.ExecQuery();
    for (; !source_.Eof(); source_.Next()) {
      QString page, small;
      NextNames(&page, &small);
      // QFileInfo::exists is false for a link to nothing, so the link test counts it too, since
      // WriteInside would refuse it; each true adds 1.
      existing += QFileInfo::exists(dir.filePath(page)) || QFileInfo(dir.filePath(page)).isSymLink();
      if (!small.isEmpty()) existing += QFileInfo::exists(dir.filePath(QStringLiteral("small/") + small));
    }
    source_.Close();
  } catch (...) {
    source_.Close();
    throw;
  }
  // Leaves the sets and renamed_ empty, so Renamed() reports only Run's pass.
  ResetNames();
  return existing;
}

void TPageExport::Run(int n) {
  ResetNames();
  written_ = 0;
  const QString smallFolder = folder_ + QStringLiteral("/small");
  try {
    source_.Close();
    source_.ExecQuery();
    // An ending program stops after the page in hand: every file written is whole.
    for (int i = 1; !source_.Eof() && !ProgramEndRequested(); ++i, source_.Next()) {
      QString page, small;
      NextNames(&page, &small);
      WriteInside(folder_, page, source_.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes());
      // small/ must already exist: RunPageExport makes it before Run, and Run does not.
      if (!small.isEmpty()) WriteInside(smallFolder, small, source_.FieldByName(QStringLiteral("SMALL_IMAGE")).AsBytes());
      // written_ counts rows whose files were all written.
      ++written_;
      if (progress_) progress_(i, n);
    }
    source_.Close();
  } catch (...) {
    source_.Close();
    throw;
  }
}

QString PageExportCaption(int i, int n) { return kSaving + QStringLiteral("\nСохранено: %1 из %2").arg(i).arg(n); }

void RunPageExport(TExportSection section, QString* browseFolder) {
  const int n = TPageExport::Count(KelpoDM->ibase, KelpoDM->ReadTrans, section);
  // With nothing to export, no folder dialog is shown.
  if (n == 0) return;
  const QString folder = FileDialogs().getExistingDirectory(QStringLiteral("Выберите папку"), *browseFolder);
  // A cancelled dialog gives an empty folder and leaves *browseFolder unchanged.
  if (folder.isEmpty()) return;
  *browseFolder = folder;
  TProgressPanel& splash = AppSplash();
  TPageExport page(folder, section == TExportSection::Delo ? KelpoDM->DeloExport : KelpoDM->KatExport, section,
                   [&splash](int i, int total) {
                     splash.SetCaption(PageExportCaption(i, total));
                     splash.SetPosition(ProgressPercent(i, total));
                   });
  // The dry pass runs before the progress panel opens.
  const int existing = page.ExistingTargets();
  if (existing > 0 &&
      !AskBeforeDestroying(QStringLiteral("В папке уже есть файлы с такими именами: %1. Заменить их?").arg(existing)))
    return;
  // The thumbnails go into a folder of that name, never through a link elsewhere.
  const QFileInfo small(folder + QStringLiteral("/small"));
  // Refused when small is a link or an existing non-folder, or when mkpath cannot create it.
  if (small.isSymLink() || (small.exists() && !small.isDir()) || !QDir(folder).mkpath(QStringLiteral("small"))) {
    ShowError(QStringLiteral("Не удалось создать папку ") + QDir::toNativeSeparators(small.filePath()));
    return;
  }
  // The panel's range is 100, because progress is given in percent.
  splash.Open(kSaving, 100);
  try {
    page.Run(n);
  } catch (const std::exception& e) {
    splash.Close();
    ShowError(QString::fromStdString(e.what()));
    return;
  }
  splash.Close();
  // Reached only after a run without an exception.
  if (page.Renamed() > 0)
    ShowInformation(QStringLiteral("Страниц с совпадающими именами: %1. К их именам добавлен номер в скобках: "
                                   "\" (2)\", \" (3)\" и т. д.")
                        .arg(page.Renamed()));
}

}  // namespace kelpo
