#include "support/typing.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace kelpo::test {

namespace {

void Click(QWidget* target, const QChar c) {
  QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  LetQueuedWorkRun();
}

}  // namespace

void LetQueuedWorkRun() {
  // Twice: work queued by the first round (a zero timer started by a posted event) runs too.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

void Type(QWidget* target, const QString& keys) {
  for (const QChar c : keys) {
    if (c == u'\n') Press(target, Qt::Key_Return);
    else if (c == u'\b') Press(target, Qt::Key_Backspace);
    else if (c == u'\t') Press(target, Qt::Key_Tab);
    else Click(target, c);
  }
}

void Type(const QString& keys) { Type(nullptr, keys); }

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
  QTest::keyClick(target, key, mods);
  LetQueuedWorkRun();
}

void Press(Qt::Key key, Qt::KeyboardModifiers mods) { Press(nullptr, key, mods); }

}  // namespace kelpo::test
