/*
 * Runs TSpellDictionaries::Load on a worker thread and hands over its result through a shared
 * future. ready polls it without blocking, wait blocks for it, and the destructor cancels and
 * joins. The thread captures this, and the joining destructor keeps the loader alive until it
 * ends.
 */
#include "spelling/spellloader.h"

#include "spelling/spelldictionaries.h"

namespace kelpo {

TSpellLoader::TSpellLoader(std::function<void()> finished) : FFinished(std::move(finished)) {}

TSpellLoader::~TSpellLoader() {
  // Setting the flag before joining lets Load stop after its current file pair.
  FCancelled = true;
  if (FThread.joinable()) FThread.join();
}

void TSpellLoader::start(const QString& folder, const QString& userDictionary) {
  // FThread stays joinable until the destructor joins it, so any later start is ignored, even one
  // after loading has finished.
  if (FThread.joinable()) return;
  std::promise<Result> promise;
  FResult = promise.get_future().share();
  FThread = std::thread([this, folder, userDictionary, promise = std::move(promise)]() mutable {
    try {
      promise.set_value(TSpellDictionaries::Load(folder, userDictionary, FCancelled));
    } catch (...) {
      // A dictionary that cannot be built (out of memory) leaves the checker without one.
      promise.set_value(nullptr);
    }
    // The callback is skipped once cancellation has been asked for.
    if (FFinished && !FCancelled) FFinished();
  });
}

bool TSpellLoader::ready() const {
  return FResult.valid() && FResult.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TSpellLoader::Result TSpellLoader::wait() { return FResult.valid() ? FResult.get() : nullptr; }

}  // namespace kelpo
