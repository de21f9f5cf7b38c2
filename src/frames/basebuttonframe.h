#pragma once
// A side-menu group with the six standard links under its button. The group button also opens
// the section's list (selects TableLabel and runs its handler) unless a frame switch asked for
// by code is still on its way (FrameSwitchPending).
//
// The label handlers are virtual: a menu of a section overrides them to post its own frame
// codes, and then decides itself about FrameSwitchPending. Labels without a handler here
// (FilterLabel, FindLabel) are bound by the menus that show them.
#include "frames/butframe.h"

namespace kelpo {

class TaWebLabel;

class TBaseButtonFrame : public TButFrame {
  Q_OBJECT
 public:
  explicit TBaseButtonFrame(QWidget* owner = nullptr);

  TaWebLabel* TableLabel;
  TaWebLabel* FormLabel;
  TaWebLabel* FilterLabel;
  TaWebLabel* FindLabel;
  TaWebLabel* StatLabel;
  TaWebLabel* ReportLabel;

  void ButtonClick() override;

  // Each clears FrameSwitchPending. Sender is null when run from the group button.
  virtual void TableLabelSelect(QObject* Sender);
  virtual void FormLabelSelect(QObject* Sender);
  virtual void StatLabelSelect(QObject* Sender);
  virtual void ReportLabelSelect(QObject* Sender);
};

}  // namespace kelpo
