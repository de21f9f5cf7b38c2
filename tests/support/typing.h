#pragma once
// Typing as a person types: one key at a time, each a press and a release that carry their
// character, and the work one key queues (posted events, zero timers) runs before the next
// key comes, as it does between the keys of a real keyboard. Every test that types into the
// program goes through these.
#include <QString>
#include <Qt>

class QWidget;

namespace kelpo::test {

// Types keys into target; nullptr types where the keyboard would, at each key anew: the
// focused control of the active window (or the open popup). "\n" is Return, "\b" Backspace,
// "\t" Tab; every other character is a key that carries it (Cyrillic too).
void Type(QWidget* target, const QString& keys);
void Type(const QString& keys);

// One key with modifiers, into target (nullptr: where the keyboard would), then the queued
// work runs.
void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Lets the work queued so far run, as it does while the user's hand moves to the next key.
void LetQueuedWorkRun();

}  // namespace kelpo::test
