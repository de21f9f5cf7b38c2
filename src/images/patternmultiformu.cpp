#include "images/patternmultiformu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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
#include "controls/appsplash.h"
#include "controls/progresspanel.h"
#include "frames/baseformframe.h"
#include "images/batchpattern.h"
#include "images/kelpoimagesframe.h"
#include "images/pagepipeline.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

TPatternMultiForm* PatternMultiForm = nullptr;

namespace {

const QString kSection = QStringLiteral("PatternDialog");
const QString kLoadingImages = QStringLiteral("Загрузка изображений...");

QString Why(const TPreparedPage& page) {
  switch (page.State) {
    case TPreparedPage::TState::TooLarge: return QStringLiteral("больше 2 ГБ");
    case TPreparedPage::TState::Unreadable: return QStringLiteral("не удалось прочитать");
    case TPreparedPage::TState::NotRegular: return QStringLiteral("не обычный файл");
    default: return QString();
  }
}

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
  FormCreate();
}

TPatternMultiForm::~TPatternMultiForm() {
  if (PatternMultiForm == this) PatternMultiForm = nullptr;
}

void TPatternMultiForm::FormCreate() {
  cxButtonEdit1->setText(ReadIniString(kSection, QStringLiteral("Path"), QString()));
  bool ok = false;
  const int zeros = ReadIniString(kSection, QStringLiteral("Null"), QStringLiteral("0")).trimmed().toInt(&ok);
  cxSpinEdit3->setValue(ok ? zeros : 0);
  cxTextEdit3->setText(ReadIniString(kSection, QStringLiteral("Pattern"), QString()));
}

void TPatternMultiForm::FormCloseQuery() {
  WriteIniString(kSection, QStringLiteral("Path"), cxButtonEdit1->text());
  WriteIniString(kSection, QStringLiteral("Null"), QString::number(cxSpinEdit3->value()));
  WriteIniString(kSection, QStringLiteral("Pattern"), cxTextEdit3->text());
}

void TPatternMultiForm::cxButtonEdit1PropertiesButtonClick() {
  const QString folder = FileDialogs().getExistingDirectory(QStringLiteral("Выберите папку"), cxButtonEdit1->text());
  if (!folder.isEmpty()) cxButtonEdit1->setText(folder);
}

void TPatternMultiForm::cxButton2Click() {
  if (running_) {
    cancel_ = true;  // the run stops after the current file
    cxButton2->setEnabled(false);
    return;
  }
  reject();
}

void TPatternMultiForm::done(int result) {
  if (running_) {
    cancel_ = true;
    return;
  }
  FormCloseQuery();
  QDialog::done(result);
}

void TPatternMultiForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    cancel_ = true;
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
  cxButton2->setEnabled(true);
}

QString TPatternMultiForm::ReportText(const QStringList& lines) {
  QStringList shown = lines.mid(0, kReportLines);
  if (lines.size() > kReportLines)
    shown << QStringLiteral("… и ещё %1").arg(lines.size() - kReportLines);
  return shown.join(QLatin1Char('\r'));
}

void TPatternMultiForm::cxButton1Click() {
  if (running_) return;
  cancel_ = false;
  SetRunning(true);
  Run();
  SetRunning(false);
  close();
}

void TPatternMultiForm::Run() {
  const int s = cxSpinEdit1->value(), e = cxSpinEdit2->value(), z = cxSpinEdit3->value();
  const QString pattern = cxTextEdit3->text();
  const QString root = cxButtonEdit1->text();
  QElapsedTimer clock;
  clock.start();
  const qint64 startMs = clock.msecsSinceReference();
  QStringList report;
  QString failure;
  TProgressPanel& splash = AppSplash();

  if (Frame && DataSet && e >= s && DataSet->Locate(QStringLiteral("DNOM"), s)) {
    // The form and the strip follow the dataset once, after the run, not per record.
    DataSet->DisableControls();
    for (;;) {
      const int dnom = DataSet->FieldByName(QStringLiteral("DNOM")).AsIntegerOr(0);
      const QString fullNomer = DataSet->FieldByName(QStringLiteral("FULLNOMER")).AsString();
      const QString name = RecordFolderName(pattern, fullNomer, dnom, z);
      const QString record = QStringLiteral("Дело ") + fullNomer;
      splash.Open(kLoadingImages, 100);
      const QStringList folders = MatchingFolders(root, name);
      if (folders.size() != 1) {
        report << record + (folders.isEmpty() ? QStringLiteral(": папка \"%1\" не найдена").arg(name)
                                              : QStringLiteral(": папке \"%1\" соответствует несколько папок, дело пропущено").arg(name));
      } else {
        const QStringList files = KnownFiles(folders.front());
        const int count = int(files.size());
        int loaded = 0;
        QElapsedTimer recordClock;
        recordClock.start();
        TPagePipeline pipeline(files);
        int nom = count > 0 ? Frame->GetNom() : 0;
        for (int i = 0; i < count && !cancel_ && failure.isEmpty(); ++i) {
          const TPreparedPage page = pipeline.Take(i);
          const QString fileName = QFileInfo(files[i]).fileName();
          if (page.State == TPreparedPage::TState::Ready) {
            try {
              Frame->InsertPage(page, nom++);
              ++loaded;
            } catch (const std::exception& ex) {
              failure = QStringLiteral("Ошибка записи в базу: ") + record + QStringLiteral(", файл ") + files[i] +
                        QStringLiteral("\r") + QString::fromUtf8(ex.what());
            }
            if (page.Undecodable)
              report << record + QStringLiteral(": файл ") + fileName + QStringLiteral(" сохранён без миниатюры");
          } else {
            report << record + QStringLiteral(": пропущен файл ") + fileName + QStringLiteral(" (") + Why(page) +
                          QStringLiteral(")");
          }
          const int done = i + 1;
          const int percent = count == 1 ? 100 : int(std::lround(i * 100.0 / (count - 1)));
          const qint64 left = std::llround((count - done) * (recordClock.elapsed() / 1000.0 / done));
          splash.SetCaption(QStringLiteral("Загрузка из: ") + name + QStringLiteral("\rОбработано: ") +
                            QString::number(done) + QStringLiteral(" из ") + QString::number(count) +
                            QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)") +
                            QStringLiteral("\r Осталось: ") + DurationText(0, left));
          splash.SetPosition(std::min(percent, 100));
          emit FileProcessed(files[i]);
          // Pages read ahead are taken without waiting: the window, its timers and "Отмена"
          // get their turn after every file.
          QCoreApplication::processEvents();
        }
        report << record + QStringLiteral(": загружено файлов: ") + QString::number(loaded);
      }
      splash.Close();
      if (cancel_ || !failure.isEmpty() || dnom == e) break;
      DataSet->Next();
      if (DataSet->Eof()) break;
    }
    DataSet->EnableControls();
  }

  if (!failure.isEmpty()) ShowError(failure);
  const QString head = cancel_ || !failure.isEmpty() ? QStringLiteral("Загрузка прервана.") : QStringLiteral("Загрузка выполнена.");
  QString text = head + QStringLiteral("\rЗагрузка заняла ") + DurationText(startMs / 1000, (startMs + clock.elapsed()) / 1000);
  if (!report.isEmpty()) text += QStringLiteral("\r\r") + ReportText(report);
  ShowInformation(text);
  if (Frame) {
    Frame->RefreshBtnClick();
    for (QWidget* w = Frame->parentWidget(); w; w = w->parentWidget())
      if (auto* form = qobject_cast<TBaseFormFrame*>(w)) {
        form->RefreshBtnClick();
        break;
      }
  }
}

}  // namespace kelpo
