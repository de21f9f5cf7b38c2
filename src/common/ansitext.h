#pragma once
// Single-byte text in the Windows Cyrillic code page (CP1251), the "ANSI" text of the
// settings file's scrambled password.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelpo {

// nullopt when a character has no CP1251 byte.
std::optional<QByteArray> ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

}  // namespace kelpo
