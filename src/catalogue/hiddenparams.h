#pragma once
// Hides parameters of a status line for a scope (they show empty while being recounted) and
// shows them again also when the recount throws.
#include <QString>

namespace kelpo {

class TPatternLabel;

class HiddenParams {
 public:
  HiddenParams(TPatternLabel* label, const QString& names);
  ~HiddenParams();
  HiddenParams(const HiddenParams&) = delete;
  HiddenParams& operator=(const HiddenParams&) = delete;

 private:
  TPatternLabel* label_;
};

}  // namespace kelpo
