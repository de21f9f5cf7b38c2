/*
 * Implements the scripted dialog service and the two process-wide instances the tests share. Each
 * box shown is recorded first and then answered from the queue, or else by a default choice.
 */
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"

#include <gtest/gtest.h>

namespace kelpo::test {

int ScriptedDialogs::show(const QString& text, MsgType type, int buttons, const QString& title) {
  return record({text, type, buttons, title});
}

int ScriptedDialogs::show(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) {
  return record({text, type, buttons, title, defaultButton});
}

int ScriptedDialogs::record(const ShownDialog& box) {
  shown.push_back(box);
  const int buttons = box.buttons;
  // Scripted answers are used in order and returned as they are, even when the box does not offer
  // that button.
  if (!answers_.empty()) {
    int a = answers_.front();
    answers_.pop_front();
    return a;
  }
  if (failOnUnscripted) ADD_FAILURE() << "unscripted dialog: " << box.text.toStdString();
  // For example, a Yes/No/Cancel box gets Yes, an OK/Cancel box gets OK, and a box offering none
  // of the four gets OK.
  for (int b : {mbOK, mbYes, mbCancel, mbNo})
    if (buttons & b) return b;
  return mbOK;
}

QStringList ScriptedDialogs::texts() const {
  QStringList list;
  for (const auto& d : shown) list << d.text;
  return list;
}

bool ScriptedDialogs::anyContains(const QString& part) const {
  for (const auto& d : shown)
    if (d.text.contains(part)) return true;
  return false;
}

ScriptedFileDialogs& TestFileDialogs() {
  static ScriptedFileDialogs dialogs;
  return dialogs;
}

ScriptedDialogs& TestDialogs() {
  static ScriptedDialogs dialogs;
  return dialogs;
}

}  // namespace kelpo::test
