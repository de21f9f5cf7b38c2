#pragma once
// What the data modules need of the main frame, so that they run without one (tests, start-up
// before the main window). The main frame implements it and registers itself with
// TBaseDM::SetHost; without a host a silent refresh re-reads and tells nobody.
namespace kelpo {

namespace db {
class Dataset;
}

class TDataModuleHost {
 public:
  virtual ~TDataModuleHost() = default;
  // The frame on screen shows ds and has just saved its record (its Posted flag is set):
  // clear the flag and return true. Otherwise change nothing and return false.
  virtual bool TakePosted(db::Dataset* ds) = 0;
  // ds was re-read by a silent refresh (or was being typed into and left as it was):
  // other frames showing it may update.
  virtual void RefreshDataSets(db::Dataset* ds) = 0;
};

}  // namespace kelpo
