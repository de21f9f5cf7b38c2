/*
 * Builds the pattern dialog's widgets in code and drives one TBatchRun at a time. It loads and
 * saves the last path, zero count and pattern in the settings section kSection. cxButton1Click
 * turns the fields off and calls Run, which saves the record being edited, runs the batch and
 * reports the result; the fields come back on whatever happened. While running_ is set, Отмена,
 * done and the close box only ask the run to stop, so the dialog cannot close under a run. run_
 * points at the run only while Run's local TBatchRun lives.
 */
#include "images/patternmultiformu.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <stdexcept>

#include "common/formatting.h"
#include "common/globprocs.h"
#include "frames/baseformframe.h"
#include "images/batchrecords.h"
#include "images/batchrun.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

TPatternMultiForm* PatternMultiForm = nullptr;

namespace {

const QString kSection = QStringLiteral("PatternDialog");

}  // namespace

TPatternMultiForm::TPatternMultiForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("PatternMultiForm"));
  setWindowTitle(QStringLiteral("Задайте шаблон для загрузки"));
  setModal(true);

  cxButtonEdit1 = new QLineEdit(this);
  cxButtonEdit1->setObjectName(QStringLiteral("cxButtonEdit1"));
  BrowseBtn = new QToolButton(this);
  BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  BrowseBtn->setText(QStringLiteral("..."));
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(cxButtonEdit1, 1);
  pathRow->addWidget(BrowseBtn);

  auto spin = [this](const char* name, int min, int max) {
    auto* s = new QSpinBox(this);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    return s;
  };
  // The file numbers take any int; the zero count is limited to 0 to 20.
  cxSpinEdit1 = spin("cxSpinEdit1", INT_MIN, INT_MAX);
  cxSpinEdit2 = spin("cxSpinEdit2", INT_MIN, INT_MAX);
  cxSpinEdit3 = spin("cxSpinEdit3", 0, 20);
  cxTextEdit3 = new QLineEdit(this);
  cxTextEdit3->setObjectName(QStringLiteral("cxTextEdit3"));
  auto* hint = new QLabel(QStringLiteral("Шаблон может содержать стандартные символы * и ?. Кроме них можно указать "
                                         "номер дела - [n], количество нулей для подстановки - [0]"),
                          this);
  hint->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Путь к папкам с файлами"), pathRow);
  form->addRow(QStringLiteral("Нач. № дела"), cxSpinEdit1);
  form->addRow(QStringLiteral("Кон. № дела"), cxSpinEdit2);
  form->addRow(QStringLiteral("Кол-во нулей"), cxSpinEdit3);
  form->addRow(QStringLiteral("Шаблон"), cxTextEdit3);

  cxButton1 = new QPushButton(QStringLiteral("Начать"), this);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton1->setDefault(true);
  cxButton2 = new QPushButton(QStringLiteral("Отмена"), this);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cxButton1);
  buttons->addWidget(cxButton2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(hint);
  layout->addLayout(buttons);
  setMinimumWidth(520);

  connect(BrowseBtn, &QToolButton::clicked, this, &TPatternMultiForm::cxButtonEdit1PropertiesButtonClick);
  connect(cxButton1, &QPushButton::clicked, this, &TPatternMultiForm::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TPatternMultiForm::cxButton2Click);
  // The fields are filled from the settings once every widget exists.
  FormCreate();
}

TPatternMultiForm::~TPatternMultiForm() {
  if (PatternMultiForm == this) PatternMultiForm = nullptr;
}

void TPatternMultiForm::FormCreate() {
  cxButtonEdit1->setText(ReadIniString(kSection, QStringLiteral("Path"), QString()));
  bool ok = false;
  // A stored value that is not a number gives 0; the spin box's range clamps a number above 20.
  const int zeros = ReadIniString(kSection, QStringLiteral("Null"), QStringLiteral("0")).trimmed().toInt(&ok);
  cxSpinEdit3->setValue(ok ? zeros : 0);
  cxTextEdit3->setText(ReadIniString(kSection, QStringLiteral("Pattern"), QString()));
}

void TPatternMultiForm::FormCloseQuery() {
  // Reached only through done, so the fields are written whenever the dialog really closes, and
  // not while a run refuses the close.
  WriteIniString(kSection, QStringLiteral("Path"), cxButtonEdit1->text());
  WriteIniString(kSection, QStringLiteral("Null"), QString::number(cxSpinEdit3->value()));
  WriteIniString(kSection, QStringLiteral("Pattern"), cxTextEdit3->text());
}

void TPatternMultiForm::cxButtonEdit1PropertiesButtonClick() {
  const QString folder = FileDialogs().getExistingDirectory(QStringLiteral("Выберите папку"), cxButtonEdit1->text());
  // A cancelled folder choice gives an empty name, and the path stays as it was.
  if (!folder.isEmpty()) cxButtonEdit1->setText(folder);
}

void TPatternMultiForm::RequestStop() {
  // Outside a run there is nothing to stop.
  if (!running_) return;
  // run_ is still null from the moment cxButton1Click starts until Run creates the TBatchRun;
  // stopRequested_ carries a request made in that gap, and Run applies it before Exec.
  stopRequested_ = true;
  // Отмена is turned off once the stop is asked; SetRunning(false) turns it back on.
  cxButton2->setEnabled(false);
  if (run_) run_->Stop();
}

void TPatternMultiForm::cxButton2Click() {
  if (running_) {
    RequestStop();
    return;
  }
  reject();
}

void TPatternMultiForm::done(int result) {
  // Accept, reject and Esc all pass through done; during a run they only ask for the stop.
  if (running_) {
    RequestStop();
    return;
  }
  FormCloseQuery();
  QDialog::done(result);
}

void TPatternMultiForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    RequestStop();
    // The close event is ignored, so the window stays until the run has ended.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TPatternMultiForm::SetRunning(bool running) {
  running_ = running;
  for (QWidget* w : std::initializer_list<QWidget*>{cxButtonEdit1, BrowseBtn, cxSpinEdit1, cxSpinEdit2, cxSpinEdit3,
                                                    cxTextEdit3, cxButton1})
    w->setEnabled(!running);
  // Отмена stays on in both states: during a run it stops the run, otherwise it closes the dialog.
  cxButton2->setEnabled(true);
}

QString TPatternMultiForm::ReportText(const QStringList& lines, int more) {
  // Lines beyond kReportLines are added to more. With a limit of 3, five lines and more = 2, the
  // text is three lines followed by "… и ещё 4".
  const int kept = TBatchRun::kReportLines;
  QStringList shown = lines.mid(0, kept);
  more += std::max(0, int(lines.size()) - kept);
  if (more > 0) shown << QStringLiteral("… и ещё %1").arg(more);
  return shown.join(QLatin1Char('\r'));
}

void TPatternMultiForm::cxButton1Click() {
  if (running_) return;
  stopRequested_ = false;
  SetRunning(true);
  // ended stays false when Run throws, so after an error the dialog stays open.
  bool ended = false;
  try {
    Run();
    ended = true;
  } catch (const std::exception& e) {
    // Whatever failed, the dialog comes back usable: its fields, "Отмена" and the close box.
    ShowError(QStringLiteral("Загрузка по шаблону прервана из-за ошибки:\r") + QString::fromUtf8(e.what()));
  }
  // Reached on both paths, so the fields come back on after an error too.
  SetRunning(false);
  // close runs after running_ is false, so it is not refused and the fields are saved on the way
  // out.
  if (ended) close();
}

void TPatternMultiForm::Run() {
  // Without a strip or a dataset the run does nothing, and the dialog closes as it would after a
  // run.
  if (!Frame || !DataSet) return;
  TBatchRun::TSettings settings;
  settings.From = cxSpinEdit1->value();
  settings.To = cxSpinEdit2->value();
  settings.Zeros = cxSpinEdit3->value();
  settings.Pattern = cxTextEdit3->text();
  settings.Root = cxButtonEdit1->text();
  QElapsedTimer clock;
  clock.start();
  // The start is taken as milliseconds since the clock's reference, so both ends passed to
  // DurationText share that origin.
  const qint64 startMs = clock.msecsSinceReference();

  // A record being typed is saved first, as adding a page saves it; when that fails the run
  // does not begin.
  if (DataSet->State() == db::DataSetState::Edit || DataSet->State() == db::DataSetState::Insert) DataSet->Post();
  // The run gets the dataset's database and the records numbered From to To.
  TBatchRun run(*DataSet->GetDatabase(), BatchRecords(*DataSet, settings.From, settings.To), settings);
  connect(&run, &TBatchRun::FolderListed, this, &TPatternMultiForm::FolderListed);
  connect(&run, &TBatchRun::FileProcessed, this, &TPatternMultiForm::FileProcessed);
  // run_ lets RequestStop reach the run while Exec goes on. Clear resets it on every way out, also
  // when Exec throws, so it never points at the destroyed local.
  run_ = &run;
  struct Clear {
    TBatchRun*& run;
    ~Clear() { run = nullptr; }
  } clear{run_};
  // A stop asked before the run existed takes effect before Exec.
  if (stopRequested_) run.Stop();
  run.Exec();

  const QString failure = run.Failure();
  if (!failure.isEmpty()) ShowError(failure);
  // The run counts as broken off when it was stopped or reported a failure.
  const QString head = run.Stopped() || !failure.isEmpty() ? QStringLiteral("Загрузка прервана.")
                                                           : QStringLiteral("Загрузка выполнена.");
  // Start and end are given in whole seconds: a start of 5400 ms and 2300 ms elapsed give 5 and 7.
  QString text = head + QStringLiteral("\rЗагрузка заняла ") +
                 DurationText(startMs / 1000, (startMs + clock.elapsed()) / 1000);
  const QStringList report = run.ReportLines();
  if (!report.isEmpty()) text += QStringLiteral("\r\r") + ReportText(report, run.MoreReportLines());
  ShowInformation(text);
  // The form stands on the last record looked at.
  if (!run.LastRecordGuid().isEmpty()) DataSet->Locate(QStringLiteral("GUID"), run.LastRecordGuid());
  AfterRun();
}

void TPatternMultiForm::AfterRun() {
  // The strip is refreshed first, then the nearest enclosing form frame, so the new pages show in
  // both.
  Frame->RefreshBtnClick();
  // Walks up the parents only as far as the first TBaseFormFrame.
  for (QWidget* w = Frame->parentWidget(); w; w = w->parentWidget())
    if (auto* form = qobject_cast<TBaseFormFrame*>(w)) {
      form->RefreshBtnClick();
      break;
    }
}

}  // namespace kelpo
