#pragma once
// A bench runs unattended: a message box would wait for ever for a click nobody gives. Every box
// ends the run at once with its text instead.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/dialogservice.h"

namespace kelpo::bench {

class NoDialogs : public DialogService {
 public:
  int show(const QString& text, MsgType, int, const QString&) override {
    std::fprintf(stderr, "A message box came up in the bench: %s\n", text.toUtf8().constData());
    std::exit(2);
  }
};

// Installs the service for the whole run.
inline void RefuseDialogs() {
  static NoDialogs service;
  SetDialogService(&service);
}

}  // namespace kelpo::bench
