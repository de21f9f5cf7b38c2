#pragma once

namespace kelpo::db {

// What a field holds, as the program sees it. Integer covers SMALLINT and INTEGER; Float covers
// FLOAT, DOUBLE PRECISION and NUMERIC/DECIMAL with a scale; Bytes is CHAR/VARCHAR in OCTETS
// (binary keys); Memo is a text blob, Blob any other blob.
enum class FieldType { Unknown, String, Integer, Int64, Float, DateTime, Date, Time, Memo, Blob, Bytes, Boolean };

}  // namespace kelpo::db
