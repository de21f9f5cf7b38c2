/*
 * Implements the report window: a row of buttons above a web view that shows a report file or an
 * address, with a notice line that appears when the renderer dies. The application's wait splash
 * is shown from loadStarted to loadFinished. Save, the browser and Writer go through SaveHtml,
 * which reads the page's current HTML from the engine; once the engine has ended, Save copies the
 * file instead. Kelpo decides whether pictures are copied from the report's folder or fetched by
 * their addresses. Print makes a temporary PDF from the page, or from the file, that the preview
 * shows.
 */
#include "reports/reportformu.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cerrno>
#include <memory>

#include "common/externalapps.h"
#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "common/formatting.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitguard.h"
#include "platform/system/systemerror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogdates.h"
#include "platform/web/webcontextmenu.h"
#include "reports/reportpage.h"
#include "reports/reportfileparts.h"
#include "reports/reportparts.h"
#include "reports/reportpdfmaker.h"
#include "reports/reportprintpreview.h"
#include "reports/reportprintprogress.h"
#include "reports/reportsave.h"

namespace kelpo {
namespace {

// Points at a flag owned elsewhere. It is read only in FormCreate, and nullptr counts as false.
const bool* g_reportFrameKelpo = nullptr;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  // The buttons take no focus, so a click leaves keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Returns the absolute folder with a trailing slash, so a file name can be appended directly:
// "/r/a.html" gives "/r/".
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

}  // namespace

void SetReportFrameKelpo(const bool* flag) { g_reportFrameKelpo = flag; }

TReportForm::TReportForm(QWidget* owner) : QDialog(owner) {
  // Order matters here: the engine is prepared before BuildForm creates the view, and FormCreate
  // reads widgets that BuildForm has made.
  PrepareWebEngine();
  BuildForm();
  FormCreate();
}

TReportForm::~TReportForm() {
  // A form destroyed during a load stops the splash it started, keeping Start and Stop paired.
  if (loading_) AppWaitSplash().Stop();
  // ReportForm is cleared only while it still points at this form.
  if (ReportForm == this) ReportForm = nullptr;
}

void TReportForm::BuildForm() {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(QStringLiteral("Отчёт"));
  setWindowState(Qt::WindowMaximized);
  setSizeGripEnabled(true);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  cxButton1 = makeButton(panel, "cxButton1", QStringLiteral("Сохранить"));
  cxButton4 = makeButton(panel, "cxButton4", QStringLiteral("Печать"));
  cxButton3 = makeButton(panel, "cxButton3", QStringLiteral("Открыть в браузере"));
  cxButton5 = makeButton(panel, "cxButton5", QStringLiteral("Открыть в LibreOffice Writer"));
  cxButton2 = makeButton(panel, "cxButton2", QStringLiteral("Закрыть"));
  cxCheckBox1 = new QCheckBox(QStringLiteral("Режим дизайнера"), panel);
  cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
  cxCheckBox1->setFocusPolicy(Qt::NoFocus);
  // OfficeProgram is checked once here. With no office program, Writer's button is disabled and
  // the tooltip says why.
  if (OfficeProgram().isEmpty()) {
    cxButton5->setEnabled(false);
    cxButton5->setToolTip(QStringLiteral("LibreOffice не установлен"));
  }

  auto* buttons = new QHBoxLayout(panel);
  for (QWidget* w : {static_cast<QWidget*>(cxButton1), static_cast<QWidget*>(cxButton4),
                     static_cast<QWidget*>(cxButton3), static_cast<QWidget*>(cxButton5),
                     static_cast<QWidget*>(cxCheckBox1)})
    buttons->addWidget(w);
  buttons->addStretch();
  buttons->addWidget(cxButton2);

  Browser = new QWebEngineView(this);
  Browser->setObjectName(QStringLiteral("Browser"));
  InstallWorkingContextMenu(Browser);
  EngineNotice = new QLabel(this);
  EngineNotice->setObjectName(QStringLiteral("EngineNotice"));
  EngineNotice->setWordWrap(true);
  EngineNotice->setMargin(8);
  EngineNotice->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel);
  layout->addWidget(EngineNotice);
  layout->addWidget(Browser, 1);

  // Built on Qt's own widgets so that tests can drive it and the overwrite question goes
  // through the program's dialog service like every other box.
  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  // cxButton1Click asks about overwriting itself, for the name that ReportSaveTarget returns
  // rather than the one typed.
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setNameFilter(QStringLiteral("HTML (веб страница) (*.html)"));
  ShowLocalDates(*SaveDialog);

  connect(cxButton1, &QPushButton::clicked, this, &TReportForm::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TReportForm::cxButton2Click);
  connect(cxButton3, &QPushButton::clicked, this, &TReportForm::cxButton3Click);
  connect(cxButton4, &QPushButton::clicked, this, &TReportForm::cxButton4Click);
  connect(cxButton5, &QPushButton::clicked, this, &TReportForm::cxButton5Click);
  connect(cxCheckBox1, &QCheckBox::toggled, this, &TReportForm::cxCheckBox1Click);
  connect(Browser, &QWebEngineView::loadStarted, this, &TReportForm::BrowserLoadStarted);
  connect(Browser, &QWebEngineView::loadFinished, this, &TReportForm::BrowserLoadFinished);
  connect(Browser->page(), &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status) {
            // Only an abnormal end of the render process puts the form into its engine-down state.
            if (status != QWebEnginePage::NormalTerminationStatus) BrowserEngineEnded();
          });
}

void TReportForm::FormCreate() {
  // The temporary folder is emptied when the form is created and again in done.
  ClearTempFolder();
  // A new view shows an empty page, never in design mode.
  cxCheckBox1->setChecked(false);
  // Kelpo is read once, so a later change of the flag does not affect this form.
  Kelpo = g_reportFrameKelpo && *g_reportFrameKelpo;
}

void TReportForm::done(int result) {
  // Accept, reject and Esc all pass through done, so the folder is cleared however the window
  // closes.
  ClearTempFolder();
  QDialog::done(result);
}

void TReportForm::ShowFile(const QString& fileName) {
  FileName = fileName;
  Browser->load(QUrl::fromLocalFile(fileName));
}

void TReportForm::ShowAddress(const QUrl& address) {
  // FileName holds the address text rather than a local path. BrowserEngineEnded therefore treats
  // the report as not local.
  FileName = address.toString();
  Browser->load(address);
}

void TReportForm::BrowserLoadStarted() {
  // The flag keeps Start and Stop paired: a second start before the finish does not start the
  // splash again.
  if (loading_) return;
  loading_ = true;
  AppWaitSplash().Start();
}

void TReportForm::BrowserLoadFinished() {
  if (loading_) {
    loading_ = false;
    AppWaitSplash().Stop();
  }
  // A new document starts outside design mode; keep it as the box says.
  if (cxCheckBox1->isChecked()) TReportPage(Browser->page()).SetDesignMode(true);
}

void TReportForm::cxButton1Click() {
  // An accepted dialog with no selected file is treated as a cancel.
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
  const QString target = ReportSaveTarget(SaveDialog->selectedFiles().constFirst());
  // An empty target means no file is written; per the warning, the name lacked a .html or .htm
  // extension.
  if (target.isEmpty()) {
    ShowWarning(QStringLiteral("Отчёт сохраняется только как веб-страница: укажите имя файла с расширением "
                               ".html или .htm.\rФайл не сохранён."));
    return;
  }
  if (QFileInfo::exists(target) &&
      !AskYesNo(QStringLiteral("Файл «%1» уже существует.\rЗаменить его?").arg(QDir::toNativeSeparators(target))))
    return;
  // With the engine down the page cannot be read, so the file is copied as it stands. Otherwise
  // the current page is written, including any edits made in design mode.
  if (engineDown_)
    SaveReportFile(target);
  else
    SaveHtml(target);
}

// Without its renderer the window shows nothing and can read nothing of the page: the user is
// told, and the report's file, as the template wrote it, can still be saved.
void TReportForm::BrowserEngineEnded() {
  if (loading_) {
    loading_ = false;
    AppWaitSplash().Stop();
  }
  engineDown_ = true;
  // Saving and printing need a local file, so a report shown from an address disables both.
  const bool local = QFileInfo(FileName).isAbsolute() && QFileInfo(FileName).isFile();
  const QString what = QStringLiteral("Веб-движок не смог показать отчёт: его процесс не запустился или аварийно "
                                      "завершился (например, от нехватки памяти).");
  EngineNotice->setText(what);
  EngineNotice->show();
  for (QPushButton* button : {cxButton3, cxButton5}) button->setEnabled(false);
  // Design mode acts on the live page, so its box is disabled as well.
  cxCheckBox1->setEnabled(false);
  cxButton1->setEnabled(local);
  cxButton4->setEnabled(local);  // printed from the file
  if (!local) {
    ShowError(what);
    return;
  }
  // Saving is offered at once. Yes runs the same path as the Save button, which now copies the
  // file.
  if (AskYesNo(what + QStringLiteral("\rСохранить отчёт как веб-страницу, чтобы открыть его в другой программе?")))
    cxButton1Click();
}

bool TReportForm::SaveReportFile(const QString& path) {
  QString error;
  if (!WriteFileCopy(FileName, path, error)) {
    ShowError(error);
    return false;
  }
  // Only a Kelpo report has its pictures copied from its own folder. A failure lists the pictures,
  // but the copied file stays and true is returned.
  if (Kelpo) {
    const QStringList failed = CopyReportPictures(folderOf(FileName), folderOf(path));
    if (!failed.isEmpty())
      ShowError(QStringLiteral("Не удалось скопировать рисунки отчёта в папку «%1»:\r%2")
                    .arg(QDir::toNativeSeparators(folderOf(path)), failed.join(QStringLiteral(", "))));
  }
  return true;
}

void TReportForm::cxButton2Click() { reject(); }

void TReportForm::cxButton3Click() {
  const QString file = FileToOpen();
  if (file.isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    ShowError(QStringLiteral("Не удалось открыть отчёт в веб-браузере."));
}

// The pages are made once, as vector PDF in the temporary folder, in parts of bounded size with
// the progress shown, and that file is both what the preview shows and what goes to the printer.
void TReportForm::cxButton4Click() {
  QUuid guid;
  NewGuid(guid);
  const QString pdf = TempFolder() + guid.toString(QUuid::WithBraces).toLower() + QStringLiteral(".pdf");
  // The guard removes the PDF on every return, including after the preview closes.
  const auto removePdf = qScopeGuard([&pdf] { QFile::remove(pdf); });
  // Without its renderer the page cannot be read: its file is, as the template wrote it.
  std::unique_ptr<TPartSource> source;
  if (engineDown_)
    source = std::make_unique<TReportFileParts>(FileName);
  else
    source = std::make_unique<TReportParts>(Browser->page());
  TReportPdfMaker maker(std::move(source), Browser->page()->profile(), pdf);
  TReportPrintProgress progress(&maker, this);
  // The progress box ends without acceptance on a cancel or a failure. An error is shown only when
  // the maker has one, so a cancel stays silent.
  if (progress.exec() != QDialog::Accepted) {
    if (!maker.Error().isEmpty()) ShowError(maker.Error());
    return;
  }
  const QString title = Browser->title().trimmed();
  // An untitled page takes the window's title.
  TReportPrintPreview preview(pdf, title.isEmpty() ? windowTitle() : title, this);
  if (preview.Open()) preview.exec();
}

void TReportForm::cxButton5Click() {
  const QString program = OfficeProgram();
  if (program.isEmpty()) return;
  const QString file = FileToOpen();
  if (file.isEmpty()) return;
  // Writer is started detached, so it outlives this window. It gets "--writer" followed by the
  // file.
  if (!QProcess::startDetached(program, {QStringLiteral("--writer"), file}))
    ShowError(QStringLiteral("Не удалось запустить LibreOffice Writer."));
}

void TReportForm::cxCheckBox1Click() { TReportPage(Browser->page()).SetDesignMode(cxCheckBox1->isChecked()); }

// What another program opens must outlive this window, whose closing empties the temporary
// folder: a file of that folder goes to a sub-folder of its own there, with its pictures, and
// stays until the program ends.
QString TReportForm::FileToOpen() {
  // The folders are compared by canonical path, so different spellings of the temporary folder
  // still match.
  const bool temporary = QFileInfo(folderOf(FileName)).canonicalFilePath() == QFileInfo(TempFolder()).canonicalFilePath();
  // A Kelpo report outside the temporary folder is opened where it is, without a copy.
  if (Kelpo && !temporary) return FileName;
  QUuid guid;
  NewGuid(guid);
  // Each opening gets its own folder under "open/", named by a new GUID, so two openings never
  // share files.
  const QString folder = TempFolder() + QStringLiteral("open/") + guid.toString(QUuid::WithoutBraces).toLower() + QLatin1Char('/');
  if (!QDir().mkpath(folder)) {
    ShowError(QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(folder)));
    return QString();
  }
  if (!Kelpo) {
    // The copy carries the edits made in design mode.
    const QString copy = folder + QFileInfo(GetTempHtml()).fileName();
    // Otherwise the live page is saved under a new GUID name, with its pictures fetched beside it
    // by SaveHtml.
    return SaveHtml(copy) ? copy : QString();
  }
  const QString copy = folder + QFileInfo(FileName).fileName();
  if (!QFile::copy(FileName, copy)) {
    ShowError(QStringLiteral("Не удалось скопировать отчёт в папку «%1».").arg(QDir::toNativeSeparators(folder)));
    return QString();
  }
  // The list of pictures that failed to copy is ignored here.
  CopyReportPictures(folderOf(FileName), folder);  // a new folder: nothing to ask about
  return copy;
}

bool TReportForm::SaveHtml(const QString& path) {
  // The wait splash is shown for the whole save, including any picture downloads.
  WaitGuard wait(AppWaitSplash());
  const TReportPage page(Browser->page());
  const QStringList images = page.ImageSources();
  const QString folder = folderOf(path);
  QString text;
  QString notSaved;  // why some pictures stayed remote
  // A Kelpo page, or any page without pictures, is written as the engine gives it with a UTF-8
  // charset. A Kelpo report's pictures are copied after the write, below.
  if (Kelpo || images.isEmpty()) {
    text = WithUtf8Charset(page.Html());
  } else {
    // Each picture is fetched beside the file as 1.jpg, 2.png, ... and linked by that name.
    QStringList names;
    QStringList existing;
    for (qsizetype i = 0; i < images.size(); ++i) {
      const QString type = PictureType(ParseLink(images[i]));
      // Picture i is named i + 1 with its type lower-cased; for example, the third picture of type
      // PNG becomes 3.png. A type that is not saved gets an empty name and keeps its address.
      const QString name =
          IsSavedPictureType(type) ? QString::number(i + 1) + QLatin1Char('.') + LowerLatin(type) : QString();
      // Names that already exist are collected so the user is asked only once.
      if (!name.isEmpty() && QFileInfo::exists(folder + name)) existing << name;
      names << name;
    }
    // In the temporary folder earlier copies are simply replaced; elsewhere the user decides
    // once, and "Нет" leaves the folder as it was.
    const bool temporary = QFileInfo(folder).canonicalFilePath() == QFileInfo(TempFolder()).canonicalFilePath();
    // Answering no ends the save with false before any picture or file is written.
    if (!temporary && !AskReplacePictures(folder, existing)) return false;
    int failed = 0;
    for (qsizetype i = 0; i < images.size(); ++i) {
      if (names[i].isEmpty()) continue;
      // A picture that did not arrive keeps its address rather than a link to nothing.
      if (!DownloadUrlToFile(ParseLink(images[i]), folder + names[i])) {
        names[i].clear();
        ++failed;
      }
    }
    // The message gives the failed count, a word form chosen by PluralWord for that count, and the
    // total number of pictures.
    if (failed > 0)
      notSaved = QStringLiteral("Не удалось сохранить %1 %2 из %3: в странице остались их исходные адреса.")
                     .arg(failed)
                     .arg(PluralWord(failed, QStringLiteral("рисунок"), QStringLiteral("рисунка"),
                                     QStringLiteral("рисунков")))
                     .arg(images.size());
    // CopyWithSources receives one name per picture, with empty entries for pictures that were not
    // saved.
    const TReportPage::Copy copy = page.CopyWithSources(names);
    text = ForeignReportHtml(copy.html, copy.bodyHtml);
  }
  if (!WriteReportText(path, text)) {
    // errno is read right after the failed write, before any other call can change it.
    ShowError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(path), SystemErrorText(errno)));
    return false;
  }
  if (!notSaved.isEmpty()) ShowWarning(notSaved);
  // Pictures are copied only when the page has some and FileName names a source folder.
  if (Kelpo && !images.isEmpty() && !FileName.isEmpty()) {
    const QStringList failed = CopyReportPictures(folderOf(FileName), folder);
    if (!failed.isEmpty())
      ShowError(QStringLiteral("Не удалось скопировать рисунки отчёта в папку «%1»:\r%2")
                    .arg(QDir::toNativeSeparators(folder), failed.join(QStringLiteral(", "))));
  }
  return true;
}

QString TReportForm::GetTempHtml() {
  QUuid guid;
  NewGuid(guid);
  // Each call makes a new GUID, so every call returns a different name.
  return TempFolder() + guid.toString(QUuid::WithBraces).toLower() + QStringLiteral(".html");
}

QString TReportForm::ParseLink(const QString& Src) {
  // With a local server the source is used as given.
  if (IsLocalServer()) return Src;
  QString rest = Src;
  const qsizetype about = rest.indexOf(QLatin1String("about:"));
  // Only the first "about:" is removed: "about:/img/a.png" becomes "/img/a.png".
  if (about >= 0) rest.remove(about, 6);
  // Four characters or fewer left counts as no link, and an empty string is returned.
  if (rest.size() <= 4) return QString();
  return rest.startsWith(QLatin1String("http")) ? rest : QStringLiteral("http://") + CurrentCon.Server + rest;
}

QString TReportForm::OfficeProgram() { return kelpo::OfficeProgram(); }

}  // namespace kelpo
