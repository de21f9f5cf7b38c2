#pragma once
// Writes a QTextDocument as RTF: code page 1251 (\ansicpg1251), characters outside it as
// \uN? (so every reader gets them back), paragraphs with their alignment, line breaks, tabs
// and the character formats that the reader takes. Any thread.
#include <QByteArray>

class QTextDocument;

namespace kelpo {

QByteArray WriteRtf(const QTextDocument& doc);

}  // namespace kelpo
