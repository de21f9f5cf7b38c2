#pragma once
// The animated wait glyph of a status line's "[*]": a small clock face whose hand turns once in
// 30 steps.
class QPainter;

namespace kelpo {

class TWaitObject {
 public:
  static constexpr int kSteps = 30;

  void Next();  // one step on, back to 0 after the last
  // Draws at (Left, Top); the painter's pen and brush are left as they were.
  void Draw(QPainter& canvas) const;

  int Counter = 0;
  int Left = 0;
  int Top = 0;
  int Index = 0;  // position of its "[*]" among the label's elements
  int Width = 14;
  int Height = 14;
};

}  // namespace kelpo
