#pragma once
// Brackets a long operation with the wait window: Start on construction, Stop on destruction,
// also when the work ends by an exception. User-interface thread only.
namespace kelpo {

class TWaitSplash;

class WaitGuard {
 public:
  explicit WaitGuard(TWaitSplash& splash);
  ~WaitGuard();
  WaitGuard(const WaitGuard&) = delete;
  WaitGuard& operator=(const WaitGuard&) = delete;

 private:
  TWaitSplash& splash_;
};

}  // namespace kelpo
