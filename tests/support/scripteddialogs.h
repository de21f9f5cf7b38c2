#pragma once
// A dialog service for tests: records every box shown and answers from a script.
// Unscripted boxes get the first of OK, Yes, Cancel, No that they offer... unless
// failOnUnscripted is set, in which case the test fails.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/ui/dialogservice.h"

namespace kelpo::test {

struct ShownDialog {
  QString text;
  MsgType type;
  int buttons;
  QString title;  // empty: the type's own title
  int defaultButton = mbNone;  // the button Enter and Space press; mbNone: the box's own choice
};

class ScriptedDialogs : public DialogService {
 public:
  int show(const QString& text, MsgType type, int buttons, const QString& title) override;
  int show(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) override;

  void answer(int button) { answers_.push_back(button); }
  void clear() { shown.clear(); answers_.clear(); }
  QStringList texts() const;
  bool anyContains(const QString& part) const;

  std::vector<ShownDialog> shown;
  bool failOnUnscripted = false;

 private:
  int record(const ShownDialog& box);

  std::deque<int> answers_;
};

// The instance that the test main installs; every test starts with it cleared.
ScriptedDialogs& TestDialogs();

}  // namespace kelpo::test
