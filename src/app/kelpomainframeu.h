#pragma once
// This edition's main frame: the frame codes and their frames, the left panel with the
// three side menus, the status line with the open database file, the keyboard commands.
#include <QFrame>

#include "data/datamodulehost.h"
#include "frames/basemainframe.h"

namespace kelpo {

class TPatternLabel;
class TBaseButtonFrame;

class TKelpoMainFrame : public TBaseMainFrame, public TDataModuleHost {
  Q_OBJECT
 public:
  explicit TKelpoMainFrame(QWidget* owner);
  ~TKelpoMainFrame() override;

  QFrame* LeftPanel = nullptr;
  QFrame* Panel1 = nullptr;
  TPatternLabel* SLabel = nullptr;
  // The side menus of files, documents and catalogue cards; set when they are created.
  TBaseButtonFrame* KelpoDeloMenu1 = nullptr;
  TBaseButtonFrame* KelpoDoc1Menu1 = nullptr;
  TBaseButtonFrame* KelpoDoc2Menu1 = nullptr;

  void UpdateFrame(TBaseFrame* frame) override;
  void LoadFrame(TBaseFrame*& frame, int codeFrame, int param) override;
  bool FormKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift, QWidget* form) override;
  void InitFrame(int code) override;
  void RefreshDataSets(db::Dataset* ds) override;
  bool TakePosted(db::Dataset* ds) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutPanels(int leftWidth);
};

}  // namespace kelpo
