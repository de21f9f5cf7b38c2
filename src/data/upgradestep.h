#pragma once
// What tells the schema-upgrade steps apart (kelpodmod_upgrade*.cpp).
namespace kelpo {

struct TUpgradeStepInfo {
  int from;                  // the version the step starts from
  const char* templateName;  // in Templates/ of the program folder, without ".fdb"
  const char* oldCharSet;    // the old file is read with it
  const char* newCharSet;    // the new file is written with it
};

// The copy steps ConvertTo5 to ConvertTo10.
struct TCopyPlan {
  enum class Shape { Old, Version9, Version10 };
  TUpgradeStepInfo step;
  bool castName;  // NAME read as a string of the longest name's length + 5
  bool castAnno;  // ANNO read the same way
  bool indText;   // IND read as text (an integer before version 7)
  bool fixInd;    // afterwards the text 0 in IND becomes empty text
  Shape shape;    // the columns written to KATALOG and what is computed for them
};

}  // namespace kelpo
