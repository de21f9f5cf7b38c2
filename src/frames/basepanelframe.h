#pragma once
// A content frame with a bottom panel holding the Back and Forward buttons of the frame
// history, bound to one dataset of the main data module. Form and list frames derive from it.
#include <QFrame>
#include <QToolButton>
#include <memory>

#include "frames/baseframe.h"

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db

class TButtonsDataLink;

class TBasePanelFrame : public TBaseFrame {
  Q_OBJECT
 public:
  // Which keyboard commands of the main frame apply to a frame.
  enum class Kind { Panel, Form, Table };

  explicit TBasePanelFrame(QWidget* owner);
  ~TBasePanelFrame() override;

  QFrame* BottomPanel = nullptr;
  QToolButton* BackButton = nullptr;
  QToolButton* ForwardButton = nullptr;

  db::Dataset* DataSet = nullptr;        // the dataset the frame shows, or none; not owned
  db::DataSource* DataSource = nullptr;  // the data source over DataSet; not owned

  bool Posted = false;       // the frame has just saved its record: skip one silent refresh
  bool MustUpdate = false;   // refresh the dataset silently when next shown
  bool MustUpdate2 = false;  // reopen the dataset when next shown
  bool NeedKeyPriview = true;

  virtual Kind FrameKind() const { return Kind::Panel; }

  void ShowFrame() override;
  void FrameResize() override;

  // Binds the frame to a dataset of the data module; list and form frames get theirs from
  // the main frame's factory right after creation.
  virtual void SetDataSet(db::Dataset* ds, db::DataSource* source);
  // Recount the records of the frame's dataset into its status line.
  virtual void ExecuteQuery() {}

  void BackButtonClick();
  void ForwardButtonClick();
  // Sets the panel's width to its caption's width plus 5.
  static void SetSizePanel(QWidget* panel, const QString& caption);

 private:
  std::unique_ptr<TButtonsDataLink> DataLink;  // follows DataSource; calls UpdateButtons while visible
};

}  // namespace kelpo
