/*
 * Builds the spelling settings page: a check-as-you-type box, one box per dictionary and an
 * editable grid over MainDM's SpellExceptions. ShowFrame loads the stored parameters into the
 * boxes and opens the exceptions for CurIDA. ExitFrame finishes any word being edited. It then
 * saves only the settings that changed as user parameters, applies each one to the spell checker,
 * and reloads the dictionaries while checking is on.
 */
#include "app/spellframeu.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/mainform.h"
#include "common/vars.h"
#include "spelling/spellchecker.h"
#include "data/maindm.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"

namespace kelpo {

namespace {
// These are the dictionary indexes passed to the spell checker's SetDictionaryEnabled.
constexpr int kEnglish = 0;  // the spell checker's first dictionary
constexpr int kRussian = 1;  // its second
}

TSpellFrame::TSpellFrame(QWidget* owner) : TBaseFrame(owner) {
  setObjectName(QStringLiteral("SpellFrame"));
  cxCheckBox1 = new QCheckBox(QStringLiteral("Автоматическая проверка орфографии"), this);
  cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
  Dictionaries = new QGroupBox(QStringLiteral("Словари"), this);
  Dictionaries->setObjectName(QStringLiteral("Dictionaries"));
  RussianBox = new QCheckBox(QStringLiteral("Русский"), Dictionaries);
  RussianBox->setObjectName(QStringLiteral("RussianBox"));
  EnglishBox = new QCheckBox(QStringLiteral("Английский"), Dictionaries);
  EnglishBox->setObjectName(QStringLiteral("EnglishBox"));
  auto* items = new QVBoxLayout(Dictionaries);
  items->addWidget(RussianBox);
  items->addWidget(EnglishBox);
  ExceptionsLabel = new QLabel(QStringLiteral("Справочник исключений"), this);
  ExceptionsLabel->setObjectName(QStringLiteral("ExceptionsLabel"));
  ExceptionsGrid = new QTableView(this);
  ExceptionsGrid->setObjectName(QStringLiteral("ExceptionsGrid"));
  // The model is owned by the grid and shows only the TEXT column.
  auto* model = new db::DatasetModel(ExceptionsGrid);
  model->SetEditable(true);
  model->SetColumns({QStringLiteral("TEXT")});
  // The filter lets eventFilter see the grid's keys before the grid does.
  ExceptionsGrid->installEventFilter(this);
  ExceptionsGrid->setModel(model);
  ExceptionsGrid->horizontalHeader()->setStretchLastSection(true);
  // Without MainDM the grid stays unbound and empty.
  if (MainDM) {
    MainDM->SpellExceptions.SetDisplayLabel(QStringLiteral("TEXT"), QStringLiteral("Текст"));
    model->SetDataSource(&MainDM->DSSpellExceptions);
  }
}

void TSpellFrame::FrameResize() {
  cxCheckBox1->setGeometry(8, 8, 320, 20);
  Dictionaries->setGeometry(8, 34, 200, 76);
  ExceptionsLabel->setGeometry(8, 118, 300, 16);
  // The grid fills the rest of the page; qMax keeps sizes from going negative, so a frame 100 high
  // gives the grid a height of 0.
  ExceptionsGrid->setGeometry(8, 136, qMax(0, width() - 16), qMax(0, height() - 144));
}

bool TSpellFrame::eventFilter(QObject* watched, QEvent* event) {
  // Other objects and other events go to the base frame's filter.
  if (watched != ExceptionsGrid || event->type() != QEvent::KeyPress || !MainDM) return TBaseFrame::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  db::Dataset& words = MainDM->SpellExceptions;
  // With the dataset closed, every key passes on to the grid unchanged.
  if (!words.Active()) return false;
  if (key->key() == Qt::Key_Insert) {
    words.Append();
    // The new row is made current and opened for editing, so typing goes straight into the word.
    ExceptionsGrid->setCurrentIndex(ExceptionsGrid->model()->index(words.CurrentRow(), 0));
    ExceptionsGrid->edit(ExceptionsGrid->currentIndex());
    return true;
  }
  // Plain Delete passes on to the grid, and Ctrl+Delete on an empty list does nothing.
  if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier) && !words.IsEmpty()) {
    words.Delete();
    return true;
  }
  return false;
}

void TSpellFrame::ShowFrame() {
  TBaseFrame::ShowFrame();
  // The boxes are reset from the stored values each time the page is shown, which drops any
  // unsaved ticks.
  cxCheckBox1->setChecked(ParamSpellCheck);
  RussianBox->setChecked(ParamRussianDic);
  EnglishBox->setChecked(ParamEnglishDic);
  // Opened only when closed, with IDA taken from CurIDA at that moment.
  if (MainDM && !MainDM->SpellExceptions.Active()) {
    MainDM->SpellExceptions.ParamByName(QStringLiteral("IDA")).SetInteger(CurIDA);
    MainDM->SpellExceptions.Open();
  }
  FrameResize();
}

void TSpellFrame::ExitFrame() {
  if (!MainDM) return;
  // Only an open dataset can have an edit to finish.
  if (MainDM->SpellExceptions.Active()) MainDM->SpellExceptions.CheckBrowseMode();  // a word being typed
  TSpellChecker* checker = SpellChecker();
  // Each setting is written first and changed in memory only once the server has it: a failed
  // write leaves both as they were.
  if (const bool on = cxCheckBox1->isChecked(); on != ParamSpellCheck) {
    MainDM->SaveUserParam(QStringLiteral("SpellCheck"), on ? QStringLiteral("1") : QStringLiteral("0"));
    ParamSpellCheck = on;
    // The main form also loads the dictionaries; without it only the checker's flag is switched.
    if (MainForm)
      MainForm->SwitchSpellChecking(ParamSpellCheck);
    else if (checker)
      checker->SetCheckAsYouType(ParamSpellCheck);
  }
  // Pairs each box with its global, its dictionary index and its parameter name, Russian first.
  const struct {
    QCheckBox* box;
    bool* param;
    int dictionary;
    const char* name;
  } items[] = {{RussianBox, &ParamRussianDic, kRussian, "UseRussianDic"},
               {EnglishBox, &ParamEnglishDic, kEnglish, "UseEnglishDic"}};
  for (const auto& item : items) {
    const bool on = item.box->isChecked();
    // Unchanged settings are neither written nor applied.
    if (on == *item.param) continue;
    MainDM->SaveUserParam(QLatin1String(item.name), on ? QStringLiteral("1") : QStringLiteral("0"));
    *item.param = on;
    // The dictionary is switched on the checker even while checking as you type is off.
    if (checker) checker->SetDictionaryEnabled(item.dictionary, on);
  }
  // Runs on every exit while checking is on, so dictionary changes take effect without a restart.
  if (ParamSpellCheck && checker) checker->LoadDictionaries();
}

}  // namespace kelpo
