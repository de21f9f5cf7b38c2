#include "controls/waitsplash.h"

#include "controls/waitwindowthread.h"
#include "platform/db/breakoff.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

TWaitSplash::TWaitSplash(QObject* owner) : QObject(owner) {
  // The box may outlive this object (the dialog service calls the listeners it copied before the
  // box), hence the guarded pointer.
  QPointer<TWaitSplash> self(this);
  listenerId_ = AddModalListener({[self] { if (self) self->modalOpening(); },
                                  [self] { if (self) self->modalClosed(); }});
}

TWaitSplash::~TWaitSplash() {
  RemoveModalListener(listenerId_);
  StopAll();
}

void TWaitSplash::Start() {
  if (FCount < 0) FCount = 0;
  if (FCount == 0) {
    // Esc given under an earlier wait window does not break off the work under this one.
    db::ClearBreakOff();
    FSplash = TThreadWaitWindow::Show(FCenterForm, FDelay, modalDepth_ == 0);
  }
  ++FCount;
}

void TWaitSplash::Stop() {
  if (--FCount < 0) FCount = 0;
  if (FCount == 0) FSplash.reset();
}

void TWaitSplash::StopAll() {
  FCount = 0;
  FSplash.reset();
}

bool TWaitSplash::IsShown() const { return FSplash && FSplash->IsShown(); }

void TWaitSplash::modalOpening() {
  if (modalDepth_++ == 0 && FSplash) FSplash->SetVisible(false);
}

void TWaitSplash::modalClosed() {
  if (modalDepth_ == 0) return;
  if (--modalDepth_ == 0 && FSplash) FSplash->SetVisible(true);
}

}  // namespace kelpo
