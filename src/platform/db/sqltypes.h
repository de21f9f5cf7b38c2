#pragma once
// Firebird's SQL type codes and date encoding, as the message buffers use them.
#include <QDate>
#include <QTime>
#include <ibase.h>

namespace kelpo::db {

constexpr unsigned kCharSetNone = 0;
constexpr unsigned kCharSetOctets = 1;

// Dates count days from 17 November 1858; times count 1/10000 seconds from midnight.
inline QDate IscToDate(int days) { return QDate::fromJulianDay(days + 2400001); }
inline QTime IscToTime(unsigned fractions) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(fractions / 10)); }
inline int DateToIsc(const QDate& d) { return static_cast<int>(d.toJulianDay() - 2400001); }
inline unsigned TimeToIsc(const QTime& t) { return static_cast<unsigned>(t.msecsSinceStartOfDay()) * 10u; }

}  // namespace kelpo::db
