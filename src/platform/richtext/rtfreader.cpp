/*
 * Parses RTF into RtfRuns: a flat list of pieces (styled text runs, new paragraphs, alignment
 * changes) over one text string, which ReadRtf hands to RtfDocumentWriter to fill a QTextDocument.
 * RtfParser walks the bytes once, pushing its GroupState at each { and restoring it at }, and
 * reads font and colour tables from their destinations. Plain bytes collect undecoded until a
 * character given by code or a format change arrives; Flush then decodes them with the current
 * font's code page and turns the text in hand into a piece. Reading stops at a piece limit, a
 * paragraph limit or a stop flag.
 */
#include "platform/richtext/rtfreader.h"

#include <algorithm>

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextDocument>
#include <vector>

namespace kelpo {
namespace {

// Where the bytes of the current group go: document text, nowhere, or the font or colour table.
enum class Dest { Text, Skip, FontTable, ColorTable };

// Everything a group carries and restores at its end.
struct GroupState {
  Dest dest = Dest::Text;
  bool bold = false, italic = false, underline = false, strike = false;
  int font = -1;
  // Size in half points, as \fs gives it: 24 is 12 points.
  int halfPoints = 24;
  int color = 0;
  int uc = 1;
  RtfAlign align = RtfAlign::Left;
};

struct FontEntry {
  QString name;
  int codePage = 0;  // 0: the document's \ansicpg
};

// Windows code page of an \fcharset; 0 for the ANSI, default and symbol sets, which follow
// the document's \ansicpg.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

// Destinations whose content is never text of the document.
bool IsSkippedDestination(const QByteArray& word) {
  // A word from this list turns the rest of its group into Dest::Skip without marking anything as
  // dropped.
  static const QByteArrayList names = {
      "stylesheet", "info",        "header",      "headerl",   "headerr",         "headerf",     "footer",
      "footerl",    "footerr",     "footerf",     "footnote",  "annotation",      "fldinst",     "xe",
      "tc",         "txe",         "rxe",         "listtable", "listoverridetable", "revtbl",    "rsidtbl",
      "generator",  "themedata",   "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "pgdsctbl",
      "filetbl",    "bkmkstart",   "bkmkend",     "nonshppict", "template",       "userprops",   "docvar",
      "mmathPr",    "background",  "pntxta",      "pntxtb",    "atnid",           "atnauthor",   "comment"};
  return names.contains(word);
}

// Destinations with content that the document loses: pictures, shapes and objects.
bool IsDroppedDestination(const QByteArray& word) {
  // When met in text, these also set droppedContent, so the caller can tell that something was
  // lost.
  static const QByteArrayList names = {"pict", "shppict", "object", "shp", "shpinst", "objdata"};
  return names.contains(word);
}

class RtfParser {
 public:
  RtfParser(const QByteArray& in, int maxPieces, const std::atomic<bool>* stop)
      : in_(in), maxPieces_(maxPieces), stop_(stop) {}

  RtfRuns Run() {
    // Input that does not begin with {\rtf after leading whitespace returns before ok is set.
    if (!in_.trimmed().startsWith("{\\rtf")) return std::move(out_);
    while (pos_ < in_.size() && !cut_) {
      // A look at the stop flag now and then costs nothing beside the reading.
      if (stop_ && (++steps_ & 0xFFF) == 0 && stop_->load(std::memory_order_relaxed)) {
        out_.stopped = true;
        break;
      }
      const char c = in_[pos_++];
      if (c == '{') {
        Flush();
        stack_.push_back(st_);
        skipChars_ = 0;
        groupStart_ = true;
        continue;
      }
      if (c == '}') {
        Flush();
        // A } with no open group ends the read.
        if (stack_.empty()) break;  // end of the document
        st_ = stack_.back();
        stack_.pop_back();
        skipChars_ = 0;
        groupStart_ = false;
        continue;
      }
      if (c == '\\') {
        ControlSequence();
        if (!starred_) groupStart_ = false;  // "{\*\name": the name still opens the group
        continue;
      }
      groupStart_ = false;
      // Bare line breaks are not text in RTF; paragraphs come from \par or an escaped line break.
      if (c == '\r' || c == '\n') continue;
      PlainByte(static_cast<unsigned char>(c));
    }
    Flush();
    if (!paragraphPending_) FormatParagraph();
    out_.ok = true;
    out_.droppedContent = dropped_;
    out_.cut = cut_;
    // When a } ended the read early, readBytes is still the whole input; only a cut or a stop
    // reports the position reached.
    out_.readBytes = cut_ || out_.stopped ? pos_ : in_.size();
    return std::move(out_);
  }

 private:
  void PlainByte(unsigned char c) {
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    switch (st_.dest) {
      case Dest::Skip: return;
      case Dest::ColorTable:
        if (c == ';') {
          // Each ; ends one entry; an entry with no \red, \green or \blue stays an invalid QColor,
          // which CharStyle treats as no colour.
          colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        }
        return;
      case Dest::FontTable:
        if (c == ';') {
          // A ; before any \f fills entry 0; the name is decoded in that entry's code page, taken
          // from \fcharset or \cpg.
          FontEntry& f = fonts_[fontEntry_];
          f.name = QString(Decoder(f.codePage).decode(fontName_)).trimmed();
          fontName_.clear();
        } else {
          fontName_.append(static_cast<char>(c));
        }
        return;
      case Dest::Text:
        bytes_.append(static_cast<char>(c));
        // A paragraph at its character limit is flushed as a run, and Flush marks the read cut
        // once the paragraph's decoded characters reach the limit.
        if (ParagraphFull()) Flush();
        return;
    }
  }

  // Appends a character given by its code (\uN, \tab, \line, quotes ...).
  void AddChar(QChar ch) {
    if (st_.dest != Dest::Text) return;
    DecodeBytes();
    text_.append(ch);
    if (ParagraphFull()) Flush();
  }

  // The paragraph in hand has as many characters as it may have (with those not yet written).
  bool ParagraphFull() const {
    return paragraphChars_ + text_.size() + bytes_.size() >= kRtfMaxParagraphChars;
  }

  void ControlSequence() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsAlpha(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    QByteArray word;
    while (pos_ < in_.size() && IsAlpha(in_[pos_])) word.append(in_[pos_++]);
    bool hasParam = false;
    int param = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    long long value = 0;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      hasParam = true;
      // Past 100000000, further digits are read but ignored, so the value fits an int:
      // \fs12345678901 reads as 123456789.
      if (value < 100000000) value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    param = static_cast<int>(negative ? -value : value);
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    ControlWord(word, hasParam, param);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        const QByteArray hex = in_.mid(pos_, 2);
        pos_ += hex.size();
        bool ok = false;
        const int byte = hex.toInt(&ok, 16);
        if (!ok) return;
        if (skipChars_ > 0) {
          --skipChars_;
          return;
        }
        if (st_.dest == Dest::FontTable || st_.dest == Dest::Text) PlainByte(static_cast<unsigned char>(byte));
        return;
      }
      case '*':
        starred_ = true;
        return;
      case '\\':
      case '{':
      case '}': PlainByte(static_cast<unsigned char>(c)); return;
      case '~': ConsumeOrAdd(QChar(0x00A0)); return;
      case '_': ConsumeOrAdd(QChar(0x2011)); return;
      case '-': ConsumeOrAdd(QChar(0x00AD)); return;
      case '\r':
      case '\n': Paragraph(); return;
      case '\t': ConsumeOrAdd(QLatin1Char('\t')); return;
      default: return;
    }
  }

  void ConsumeOrAdd(QChar ch) {
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    AddChar(ch);
  }

  void ControlWord(const QByteArray& w, bool hasParam, int param) {
    const bool starred = starred_;
    starred_ = false;
    const bool destination = groupStart_;
    // Checked before everything else, so groups that are already skipped still step over their
    // binary data.
    if (w == "bin") {
      // Raw bytes follow, braces among them: they must not count as groups.
      pos_ = std::min(in_.size(), pos_ + std::max(0, param));
      if (st_.dest == Dest::Text) dropped_ = true;
      return;
    }
    if (st_.dest == Dest::Skip) return;
    if (IsDroppedDestination(w)) {
      if (st_.dest == Dest::Text) dropped_ = true;
      Flush();
      st_.dest = Dest::Skip;
      return;
    }
    if (IsSkippedDestination(w)) {
      Flush();
      st_.dest = Dest::Skip;
      return;
    }
    if (w == "fonttbl") {
      Flush();
      st_.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      Flush();
      st_.dest = Dest::ColorTable;
      return;
    }
    // In the font table only the entry number, charset and code page count; the text of starred
    // destinations would otherwise join the font name.
    if (st_.dest == Dest::FontTable) {
      if (w == "f") fontEntry_ = param;
      else if (w == "fcharset") fonts_[fontEntry_].codePage = CodePageOfCharset(param);
      else if (w == "cpg") fonts_[fontEntry_].codePage = param;
      else if (starred && destination) st_.dest = Dest::Skip;  // \*\panose, \*\falt ...
      return;
    }
    if (st_.dest == Dest::ColorTable) {
      if (w == "red") red_ = param, colorSet_ = true;
      else if (w == "green") green_ = param, colorSet_ = true;
      else if (w == "blue") blue_ = param, colorSet_ = true;
      return;
    }
    if (skipChars_ > 0 && w != "u") {
      --skipChars_;
      return;
    }
    // An optional destination this parser does not know is skipped as a whole.
    if (starred && destination && !IsKnownWord(w)) {
      Flush();
      st_.dest = Dest::Skip;
      return;
    }
    // \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    if (w == "par" || w == "sect" || w == "page") Paragraph();
    else if (w == "line") AddChar(QChar(QChar::LineSeparator));
    else if (w == "tab") AddChar(QLatin1Char('\t'));
    else if (w == "u") {
      AddChar(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
      skipChars_ = st_.uc;
    } else if (w == "uc") st_.uc = std::max(0, param);
    else if (w == "ansicpg") ansiCodePage_ = param;
    else if (w == "deff") defaultFont_ = param;
    else if (w == "emdash") AddChar(QChar(0x2014));
    else if (w == "endash") AddChar(QChar(0x2013));
    else if (w == "bullet") AddChar(QChar(0x2022));
    else if (w == "lquote") AddChar(QChar(0x2018));
    else if (w == "rquote") AddChar(QChar(0x2019));
    else if (w == "ldblquote") AddChar(QChar(0x201C));
    else if (w == "rdblquote") AddChar(QChar(0x201D));
    else if (w == "emspace") AddChar(QChar(0x2003));
    else if (w == "enspace") AddChar(QChar(0x2002));
    else if (w == "cell") AddChar(QLatin1Char('\t'));
    else if (w == "row") Paragraph();
    else if (w == "trowd" || w == "intbl") dropped_ = true;
    else {
      // Format words close the run in hand first, so a change applies only to later text; unknown
      // words just end a run.
      Flush();
      if (w == "pard") st_.align = RtfAlign::Left;
      else if (w == "plain") Plain();
      else if (w == "b") st_.bold = on;
      else if (w == "i") st_.italic = on;
      else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") st_.underline = on;
      else if (w == "ulnone") st_.underline = false;
      else if (w == "strike" || w == "striked") st_.strike = on;
      else if (w == "f") st_.font = param;
      else if (w == "fs") st_.halfPoints = hasParam && param > 0 ? param : 24;
      else if (w == "cf") st_.color = param;
      else if (w == "ql") st_.align = RtfAlign::Left;
      else if (w == "qr") st_.align = RtfAlign::Right;
      else if (w == "qc") st_.align = RtfAlign::Centre;
      else if (w == "qj") st_.align = RtfAlign::Justify;
    }
  }

  static bool IsKnownWord(const QByteArray& w) {
    static const QByteArrayList words = {"par", "line", "tab", "u", "b", "i", "ul", "strike", "f", "fs", "cf"};
    return words.contains(w);
  }

  void Plain() {
    st_.bold = st_.italic = st_.underline = st_.strike = false;
    st_.font = defaultFont_;
    st_.halfPoints = 24;
    st_.color = 0;
  }

  // The paragraph ends here; the next one begins with the next text, so that the \par that
  // ends the last paragraph leaves no empty one behind.
  void Paragraph() {
    if (st_.dest != Dest::Text) return;
    Flush();
    BeginPendingParagraph();
    FormatParagraph();
    paragraphPending_ = true;
  }

  // The NewParagraph piece is added lazily, when text or another paragraph follows, with the
  // alignment then in force; it also resets the paragraph's run and character counts.
  void BeginPendingParagraph() {
    if (!paragraphPending_) return;
    paragraphPending_ = false;
    CountPiece();
    paragraphRuns_ = 0;
    paragraphChars_ = 0;
    RtfPiece p;
    p.kind = RtfPiece::NewParagraph;
    p.align = st_.align;
    Add(p);
    paragraphAlign_ = static_cast<int>(st_.align);
  }

  // The paragraph in hand takes the alignment in force (only when it has another one).
  void FormatParagraph() {
    // With paragraphAlign_ at -1, the first paragraph, which never gets a NewParagraph piece,
    // receives its alignment here.
    if (paragraphAlign_ == static_cast<int>(st_.align)) return;
    RtfPiece p;
    p.kind = RtfPiece::ParagraphFormat;
    p.align = st_.align;
    Add(p);
    paragraphAlign_ = static_cast<int>(st_.align);
  }

  void Add(RtfPiece& p) {
    // Each piece records where it ends, both in the input and in out_.text.
    p.sourceEnd = pos_;
    p.textEnd = static_cast<qint32>(out_.text.size());
    out_.pieces.push_back(p);
  }

  // The reading ends after the piece that reaches the limit.
  void CountPiece() {
    // cut_ stops the main loop at its next check; the piece that reached the limit is still added.
    if (++pieces_ >= maxPieces_) cut_ = true;
  }

  RtfCharStyle CharStyle() {
    RtfCharStyle f;
    f.bold = st_.bold;
    f.italic = st_.italic;
    f.underline = st_.underline;
    f.strike = st_.strike;
    f.halfPoints = st_.halfPoints;
    // A run with no \f uses \deff. Each name is kept once in out_.fonts, so runs sharing a face
    // share an index; an unknown or unnamed font leaves f.font unset.
    const int font = st_.font >= 0 ? st_.font : defaultFont_;
    const auto it = fonts_.constFind(font);
    if (it != fonts_.constEnd() && !it->name.isEmpty()) {
      auto known = fontIndex_.constFind(it->name);
      if (known == fontIndex_.constEnd()) {
        known = fontIndex_.insert(it->name, static_cast<int>(out_.fonts.size()));
        out_.fonts.append(it->name);
      }
      f.font = *known;
    }
    // Index 0 and missing or unset entries give no colour.
    if (st_.color > 0 && st_.color < static_cast<int>(colors_.size()) && colors_[st_.color].isValid()) {
      f.color = colors_[st_.color].rgb();
      f.hasColor = true;
    }
    return f;
  }

  int CurrentCodePage() const {
    const int font = st_.font >= 0 ? st_.font : defaultFont_;
    const auto it = fonts_.constFind(font);
    return it != fonts_.constEnd() && it->codePage ? it->codePage : 0;
  }

  QStringDecoder Decoder(int codePage) const {
    // The font's code page comes first, then \ansicpg, then 1251; a page Qt cannot decode falls
    // back to macintosh for 10000, otherwise to windows-1251, and to Latin-1 last.
    const int cp = codePage ? codePage : (ansiCodePage_ ? ansiCodePage_ : 1251);
    QStringDecoder d(QByteArray("windows-") + QByteArray::number(cp));
    if (!d.isValid()) d = QStringDecoder(cp == 10000 ? "macintosh" : "windows-1251");
    if (!d.isValid()) d = QStringDecoder(QStringDecoder::Latin1);
    return d;
  }

  void DecodeBytes() {
    if (bytes_.isEmpty()) return;
    // All bytes in hand decode with the current font's code page; the Flush before each \f keeps
    // one font's bytes together.
    text_ += Decoder(CurrentCodePage()).decode(bytes_);
    bytes_.clear();
  }

  // Ends the run of text gathered since the last change of format.
  void Flush() {
    DecodeBytes();
    if (text_.isEmpty()) return;
    BeginPendingParagraph();
    CountPiece();
    paragraphChars_ += text_.size();
    // Too many runs or characters in one paragraph end the read after this run.
    if (++paragraphRuns_ >= kRtfMaxParagraphRuns || paragraphChars_ >= kRtfMaxParagraphChars) cut_ = true;
    out_.text += text_;
    text_.clear();
    RtfPiece p;
    p.kind = RtfPiece::Text;
    p.style = CharStyle();
    Add(p);
  }

  static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  const QByteArray& in_;
  qsizetype pos_ = 0;
  RtfRuns out_;
  QHash<QString, int> fontIndex_;  // font name: its index in out_.fonts
  int paragraphAlign_ = -1;         // the alignment the paragraph in hand has; -1: none yet
  int paragraphRuns_ = 0;           // runs and characters written into the paragraph in hand
  qsizetype paragraphChars_ = 0;
  std::vector<GroupState> stack_;
  GroupState st_;
  QHash<int, FontEntry> fonts_;
  std::vector<QColor> colors_;
  int fontEntry_ = 0;
  QByteArray fontName_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
  int ansiCodePage_ = 1251;
  int defaultFont_ = 0;
  QByteArray bytes_;
  QString text_;
  int skipChars_ = 0;
  bool starred_ = false;
  bool groupStart_ = false;
  bool dropped_ = false;
  bool paragraphPending_ = false;
  const int maxPieces_;
  int pieces_ = 0;
  bool cut_ = false;
  const std::atomic<bool>* stop_;
  unsigned steps_ = 0;
};

}  // namespace

RtfRuns ParseRtf(const QByteArray& rtf, int maxPieces, const std::atomic<bool>* stop) {
  return RtfParser(rtf, maxPieces, stop).Run();
}

// The document is cleared even when parsing fails, so bad input leaves it empty; the undo setting
// is restored afterwards.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument* doc, int maxPieces) {
  const RtfRuns runs = ParseRtf(rtf, maxPieces);
  // One edit for the whole read: the document is laid out once at its end instead of after
  // every piece inserted, which grew with the square of the pieces in a paragraph.
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  doc->clear();
  if (runs.ok) RtfDocumentWriter(runs, doc).Write();
  doc->setUndoRedoEnabled(undo);
  RtfReadResult result;
  result.ok = runs.ok;
  result.droppedContent = runs.droppedContent;
  result.cut = runs.cut;
  result.readBytes = runs.readBytes;
  return result;
}

}  // namespace kelpo
