#pragma once
// Loads the spell checker's dictionaries on a thread of its own. The thread touches no widget
// and no global state: it gets the paths, builds a TSpellDictionaries and hands it over
// through a future. The owner's thread creates, starts, waits for and destroys the loader.
#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace kelpo {

class TSpellDictionaries;

class TSpellLoader {
 public:
  using Result = std::shared_ptr<TSpellDictionaries>;

  // finished is called on the loading thread once the result is ready.
  explicit TSpellLoader(std::function<void()> finished);
  // Asks the thread to stop after the file it is reading and joins it.
  ~TSpellLoader();
  TSpellLoader(const TSpellLoader&) = delete;
  TSpellLoader& operator=(const TSpellLoader&) = delete;

  // Starts the thread; only the first call does anything.
  void start(const QString& folder, const QString& userDictionary);
  bool started() const { return FThread.joinable(); }
  bool ready() const;
  // Blocks until the thread has finished; null when it was never started.
  Result wait();

 private:
  std::function<void()> FFinished;
  std::atomic<bool> FCancelled{false};
  std::shared_future<Result> FResult;
  std::thread FThread;
};

}  // namespace kelpo
