/*
 * Turns a QTextDocument into RTF bytes. RtfWriter walks each block and its fragments, writing
 * every fragment as a brace group with its own formats and escaped text. Along the way it gathers
 * the fonts and colours it meets into the tables that the header lists. Characters outside ASCII
 * go through a code-page lookup that is built once and shared by all calls.
 */
#include "platform/richtext/rtfwriter.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace kelpo {
namespace {

// The first named family of the format; the document's default family when the format names none,
// or names an empty one.
QString FamilyOf(const QTextCharFormat& f, const QTextDocument& doc) {
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
  return doc.defaultFont().family();
}

// The characters of code page 1251 above 127 and their bytes.
const QHash<char16_t, int>& Cp1251() {
  static const QHash<char16_t, int> table = [] {
    QHash<char16_t, int> t;
    QStringDecoder decoder("windows-1251");
    for (int b = 0x80; b <= 0xFF; ++b) {
      const QString ch = decoder.decode(QByteArray(1, static_cast<char>(b)));
      if (ch.size() == 1 && ch[0] != QChar::ReplacementCharacter) t.insert(ch[0].unicode(), b);
    }
    return t;
  }();
  return table;
}

class RtfWriter {
 public:
  explicit RtfWriter(const QTextDocument& doc) : doc_(doc) {}

  QByteArray Run() {
    QByteArray body;
    for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
      if (block != doc_.begin()) body += "\\par\n";
      body += "\\pard" + Alignment(block.blockFormat().alignment());
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        body += "{" + CharFormat(fragment.charFormat()) + " " + Text(fragment.text()) + "}";
      }
    }
    // The font and colour tables are filled by the CharFormat calls made while building the body,
    // so the header can only be written once the body is done.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i)
      out += "{\\f" + QByteArray::number(i) + "\\fcharset204 " + Text(fonts_[i]) + ";}";
    // The empty first entry of the colour table is colour 0, the default colour; that is why
    // ColorIndex numbers real colours from 1 in order of first use.
    out += "}{\\colortbl;";
    for (const QColor& c : colors_)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
             QByteArray::number(c.blue()) + ";";
    out += "}\n" + body + "\\par\n}\n";
    return out;
  }

 private:
  static QByteArray Alignment(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return "\\qc";
    if (a & Qt::AlignJustify) return "\\qj";
    if (a & Qt::AlignRight) return "\\qr";
    return "\\ql";
  }

  // Starts with \plain so that no format of the previous group carries over. The size falls back
  // from the fragment to the document's default and then to 12 pt, and is written in half-points:
  // 10.5 pt gives \fs21.
  QByteArray CharFormat(const QTextCharFormat& f) {
    QByteArray s = "\\plain\\f" + QByteArray::number(FontIndex(FamilyOf(f, doc_)));
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : doc_.defaultFont().pointSizeF();
    s += "\\fs" + QByteArray::number(qRound(points > 0 ? points * 2 : 24));
    if (f.fontWeight() > QFont::Medium) s += "\\b";
    if (f.fontItalic()) s += "\\i";
    if (f.fontUnderline()) s += "\\ul";
    if (f.fontStrikeOut()) s += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
      const QColor c = f.foreground().color();
      if (c.isValid()) s += "\\cf" + QByteArray::number(ColorIndex(c));
    }
    return s;
  }

  int FontIndex(const QString& family) {
    int i = fonts_.indexOf(family);
    if (i < 0) {
      fonts_.push_back(family);
      i = fonts_.size() - 1;
    }
    return i;
  }

  int ColorIndex(const QColor& c) {
    const QColor rgb = c.toRgb();
    for (int i = 0; i < colors_.size(); ++i)
      if (colors_[i] == rgb) return i + 1;
    colors_.push_back(rgb);
    return colors_.size();
  }

  QByteArray Text(const QString& text) {
    QByteArray s;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar ch = text[i];
      const char16_t u = ch.unicode();
      if (u == '\\' || u == '{' || u == '}') {
        s += '\\';
        s += char(u);
      } else if (u == '\t') {
        s += "\\tab ";
      } else if (u == QChar::LineSeparator || u == '\n') {
        s += "\\line ";
      } else if (u == QChar::ParagraphSeparator) {
        s += "\\par ";
      } else if (u == 0x00A0) {
        s += "\\~";
      } else if (u >= 0x20 && u < 0x80) {
        s += char(u);
      } else if (u < 0x20) {
        continue;
      } else {
        const auto byte = Cp1251().constFind(u);
        if (byte != Cp1251().constEnd()) {
          s += "\\'" + QByteArray::number(*byte, 16).rightJustified(2, '0');
        } else {
          // \u takes a signed 16-bit value; surrogate pairs are written unit by unit.
          s += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "?";
        }
      }
    }
    return s;
  }

  const QTextDocument& doc_;
  QStringList fonts_;
  QList<QColor> colors_;
};

}  // namespace

QByteArray WriteRtf(const QTextDocument& doc) { return RtfWriter(doc).Run(); }

}  // namespace kelpo
