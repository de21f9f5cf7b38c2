#pragma once
// The program's main window: sized to the work area, it holds the main frame, the menu bar,
// the key preview that feeds the main frame's keyboard commands, the close question, and the
// components the screens share: the wait window, the progress panel and the spell checker.
#include <QMainWindow>
#include <memory>

#include "controls/waitsplash.h"

class QAction;

namespace kelpo {

class TKelpoMainFrame;
class TProgressPanel;
class TSpellChecker;
class KeyPreview;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  TWaitSplash WaitSplash;
  TProgressPanel* Splash = nullptr;
  TSpellChecker* SpellChecker = nullptr;
  TKelpoMainFrame* KelpoMainFrame = nullptr;

  QAction* N1 = nullptr;  // Выход
  QAction* N5 = nullptr;  // Главное меню (hidden in this edition)
  QAction* N6 = nullptr;  // Создать / открыть файл
  QAction* N2 = nullptr;  // Настройка
  QAction* N3 = nullptr;  // Справка
  QAction* N4 = nullptr;  // О программе

  // Lays the main frame over the whole client area.
  void UpdateFrame(QWidget* frame);
  // Switches check as you type on or off and, when on, loads the dictionaries.
  void SwitchSpellChecking(bool on);

  void N6Click();
  void N2Click();
  void N3Click();
  void N4Click();

  // The style sheet of the editors ("StatStyle" is the class the forms give some of theirs).
  static QString EditorStyleSheet();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void createMenu();
  std::unique_ptr<KeyPreview> keyPreview_;
};

}  // namespace kelpo
