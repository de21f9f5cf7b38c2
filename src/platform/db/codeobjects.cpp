/*
 * Reads the system tables through one transaction and turns each code-carrying row into a
 * CodeObject whose SHA-256 sum covers chosen columns, mostly leaving out the object's own name.
 * Parameter rows are summed first and grouped by routine, so each procedure or function sum also
 * covers its sorted parameter sums. RowSum frames each field with a null flag and a length before
 * hashing it. BlrReachesOtherDatabases prints BLR as text with fb_print_blr and scans the tokens
 * for the statement-executing opcodes. The list is sorted, and repeated lines are removed.
 */
#include "platform/db/codeobjects.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <ibase.h>

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo::db {

// operator< compares these lines, so both the sort and the removal of repeats in ReadCodeObjects
// depend on this exact text.
QString CodeObject::Line() const {
  return kind + QLatin1Char('\t') + name + QLatin1Char('\t') + QString::fromLatin1(sum);
}

namespace {

// Sums the fields of a row: each with its place, whether it is NULL, its length and its bytes,
// so that no two different rows give the same input.
class RowSum {
 public:
  // A NULL field is hashed as flag 1 with no bytes, so it differs from an empty string, which gets
  // flag 0 and length 0.
  void Add(const Field& f) {
    const QByteArray bytes = f.IsNull() ? QByteArray() : Bytes(f);
    AddBytes(f.IsNull(), bytes);
  }
  void AddText(const QString& text) { AddBytes(false, text.toUtf8()); }
  QByteArray Hex() { return hash_.result().toHex(); }

 private:
  // Binary values are hashed as they are; anything else is hashed as trimmed UTF-8 text, so
  // padding does not change the sum.
  static QByteArray Bytes(const Field& f) {
    const QVariant v = f.Value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().trimmed().toUtf8();  // CHAR names come padded
  }
  // The five-byte head is the null flag followed by the length, high byte first. For "AB" it is
  // 0,0,0,0,2, then 'A','B'. The length keeps the bytes of one field from being read as part of
  // the next.
  void AddBytes(bool null, const QByteArray& bytes) {
    const char head[5] = {char(null ? 1 : 0), char(bytes.size() >> 24), char(bytes.size() >> 16),
                          char(bytes.size() >> 8), char(bytes.size())};
    hash_.addData(QByteArrayView(head, 5));
    hash_.addData(bytes);
  }
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// NULL gives an empty name; CHAR values lose their padding.
QString Name(const Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }

// Example: package "PKG" and name "F" give "PKG.F"; a NULL or blank package gives just "F".
QString Qualified(const Field& package, const Field& name) {
  const QString p = Name(package);
  return p.isEmpty() ? Name(name) : p + QLatin1Char('.') + Name(name);
}

// Runs select and hands each row to row.
template <typename F>
void EachRow(Database& db, Transaction& tr, const QString& select, F&& row) {
  // Each row is handed over while the cursor sits on it; q is closed only when the loop ends
  // without an exception.
  Query q(db, &tr);
  q.SetSQL(select);
  for (q.ExecQuery(); !q.Eof(); q.Next()) row(q);
  q.Close();
}

// The fields of a row from first on, summed.
QByteArray SumFrom(Query& q, int first, const QString& extra = QString()) {
  // Columns before first, usually the object's name, are left out; extra, when it is not null, is
  // hashed last as text.
  RowSum sum;
  for (int i = first; i < q.FieldCount(); ++i) sum.Add(q.Fields(i));
  if (!extra.isNull()) sum.AddText(extra);
  return sum.Hex();
}

// Generated names of the domains that the engine makes for a column or a parameter.
bool IsImplicitDomain(const QString& name) {
  // Example: "RDB$123" matches; "RDB$X" and "MY_DOMAIN" do not.
  static const QRegularExpression implicit(QStringLiteral("^RDB\\$[0-9]+$"));
  return implicit.match(name).hasMatch();
}

// Every line the BLR printer writes, joined.
void CollectBlrLine(void* arg, ISC_SHORT, const char* line) {
  // arg is the QByteArray handed to fb_print_blr. Each line gets a newline so the last token of
  // one line never joins the first token of the next.
  auto* text = static_cast<QByteArray*>(arg);
  text->append(line);
  text->append('\n');
}

// The bytes of a text literal as the printer writes it: 'a',32,'b'.
QByteArray LiteralBytes(const QStringList& tokens, int from, int length) {
  QByteArray bytes;
  // Stops after length bytes or at the last token. A quoted token such as 'a' gives its character,
  // and any other token gives its number as one byte, so 'a',32,'b' gives "a b".
  for (int i = from; i < tokens.size() && bytes.size() < length; ++i) {
    const QString& t = tokens[i];
    if (t.size() == 3 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
      bytes.append(char(t[1].unicode()));
    else
      bytes.append(char(t.toInt()));
  }
  return bytes;
}

}  // namespace

bool BlrReachesOtherDatabases(const QByteArray& blr) {
  // Empty BLR has nothing to run.
  if (blr.isEmpty()) return false;
  QByteArray printed;
  if (fb_print_blr(reinterpret_cast<const ISC_UCHAR*>(blr.constData()), ISC_ULONG(blr.size()), CollectBlrLine,
                   &printed, 0) != 0)
    return true;  // not readable: treated as the worst
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  // Commas and whitespace both separate tokens, so each opcode, number and quoted character stands
  // alone.
  const QStringList tokens = QString::fromLatin1(printed).split(separators, Qt::SkipEmptyParts);
  for (int i = 0; i < tokens.size(); ++i) {
    const QString& t = tokens[i];
    // An explicit data source is the ON EXTERNAL form and is reported at once.
    if (t == QLatin1String("blr_exec_stmt_data_src")) return true;
    if (t != QLatin1String("blr_exec_sql") && t != QLatin1String("blr_exec_into") &&
        t != QLatin1String("blr_exec_stmt_sql"))
      continue;
    // The statement's text: the next expression, after the counts blr_exec_into puts first.
    int j = i + 1;
    while (j < tokens.size() && !tokens[j].startsWith(QLatin1String("blr_"))) ++j;
    // j now sits on the first blr_ token after the exec opcode. That token and the five after it
    // must exist to hold a literal's header; anything other than blr_literal means the text is
    // computed.
    if (j + 5 >= tokens.size() || tokens[j] != QLatin1String("blr_literal")) return true;  // built at run time
    // blr_literal, blr_text2 | blr_varying2, charset (2 bytes), length (2 bytes), bytes.
    const QString& type = tokens[j + 1];
    // Only the two text literal types are read; any other type counts as reaching out.
    if (type != QLatin1String("blr_text2") && type != QLatin1String("blr_varying2")) return true;
    // The length comes low byte first: tokens 10 and 1 give 10 + 256 = 266.
    const int length = tokens[j + 4].toInt() + 256 * tokens[j + 5].toInt();
    // Upper-cased so that EXTERNAL is found in any case, anywhere in the statement's text.
    const QByteArray text = LiteralBytes(tokens, j + 6, length).toUpper();
    if (text.contains("EXTERNAL")) return true;
  }
  return false;
}

std::vector<CodeObject> ReadCodeObjects(Database& db) {
  // Every select shares this transaction, which is rolled back once they are done.
  Transaction tr(db, Transaction::ReadOptions());
  std::vector<CodeObject> objects;
  // The reference is good only until the next push_back; each caller uses it inside its own row
  // callback, before another add.
  const auto add = [&](const QString& kind, const QString& name, const QByteArray& sum) -> CodeObject& {
    objects.push_back(CodeObject{kind, name, sum});
    return objects.back();
  };

  // The parameters of routines: their defaults and types, by routine.
  QMap<QString, QStringList> procedureParams, functionArgs;
  EachRow(db, tr,
          QStringLiteral("select p.rdb$package_name, p.rdb$procedure_name, p.rdb$parameter_name, p.rdb$parameter_number, "
                         "p.rdb$parameter_type, p.rdb$default_value, p.rdb$null_flag, p.rdb$parameter_mechanism, "
                         "p.rdb$field_name, p.rdb$relation_name, p.rdb$collation_id, f.rdb$field_type, "
                         "f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_scale, f.rdb$character_set_id, "
                         "f.rdb$field_precision, f.rdb$default_value "
                         "from rdb$procedure_parameters p left join rdb$fields f on f.rdb$field_name = p.rdb$field_source"),
          [&](Query& q) {
            // SumFrom(q, 2) leaves out the package and routine names, which only key the map; the
            // parameter's own name is summed.
            procedureParams[Qualified(q.Fields(0), q.Fields(1))] << QString::fromLatin1(SumFrom(q, 2));
          });
  EachRow(db, tr,
          QStringLiteral("select a.rdb$package_name, a.rdb$function_name, a.rdb$argument_name, a.rdb$argument_position, "
                         "a.rdb$mechanism, a.rdb$field_type, a.rdb$field_scale, a.rdb$field_length, "
                         "a.rdb$field_sub_type, a.rdb$character_set_id, a.rdb$field_precision, a.rdb$character_length, "
                         "a.rdb$default_value, a.rdb$null_flag, a.rdb$argument_mechanism, a.rdb$collation_id, "
                         "a.rdb$field_name, a.rdb$relation_name, f.rdb$field_type, f.rdb$field_sub_type, "
                         "f.rdb$field_length, f.rdb$field_scale, f.rdb$character_set_id, f.rdb$default_value "
                         "from rdb$function_arguments a left join rdb$fields f on f.rdb$field_name = a.rdb$field_source"),
          [&](Query& q) { functionArgs[Qualified(q.Fields(0), q.Fields(1))] << QString::fromLatin1(SumFrom(q, 2)); });
  // Sorted so that the order in which parameter rows arrive does not change the routine's sum.
  const auto withParams = [](QStringList params) {
    params.sort();
    return params.join(QLatin1Char(','));
  };

  EachRow(db, tr,
          QStringLiteral("select rdb$trigger_name, rdb$trigger_type, rdb$engine_name, rdb$trigger_blr, "
                         "rdb$relation_name, rdb$trigger_sequence, rdb$trigger_inactive, rdb$flags, rdb$entrypoint, "
                         "rdb$system_flag from rdb$triggers"),
          [&](Query& q) {
            CodeObject& o = add(QStringLiteral("trigger"), Name(q.Fields(0)), SumFrom(q, 1));
            // A NULL type counts as 0, so the trigger is not a database trigger.
            const qint64 type = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInt64();
            o.databaseTrigger = type >= 8192;  // database (0x2000) and DDL (0x4000) triggers
            // Any engine name means an external engine runs the trigger.
            o.external = !q.Fields(2).IsNull();
            o.blr = q.Fields(3).AsBytes();
          });
  EachRow(db, tr,
          QStringLiteral("select rdb$package_name, rdb$procedure_name, rdb$engine_name, rdb$procedure_blr, "
                         "rdb$procedure_type, rdb$entrypoint, rdb$system_flag from rdb$procedures"),
          [&](Query& q) {
            const QString name = Qualified(q.Fields(0), q.Fields(1));
            // Summed from the engine name on, then the sorted parameter sums; the routine's names
            // stay only in the line.
            CodeObject& o = add(QStringLiteral("procedure"), name, SumFrom(q, 2, withParams(procedureParams.value(name))));
            o.external = !q.Fields(2).IsNull();
            o.blr = q.Fields(3).AsBytes();
          });
  EachRow(db, tr,
          QStringLiteral("select rdb$package_name, rdb$function_name, rdb$module_name, rdb$engine_name, "
                         "rdb$function_blr, rdb$entrypoint, rdb$legacy_flag, rdb$deterministic_flag, "
                         "rdb$return_argument, rdb$function_type, rdb$query_name, rdb$system_flag from rdb$functions"),
          [&](Query& q) {
            const QString name = Qualified(q.Fields(0), q.Fields(1));
            CodeObject& o = add(QStringLiteral("function"), name, SumFrom(q, 2, withParams(functionArgs.value(name))));
            // A module name, as a library function has, or an engine name makes the function
            // external.
            o.external = !q.Fields(2).IsNull() || !q.Fields(3).IsNull();
            o.blr = q.Fields(4).AsBytes();
          });
  EachRow(db, tr,
          QStringLiteral("select rdb$package_name, rdb$system_flag, rdb$valid_body_flag from rdb$packages"),
          [&](Query& q) { add(QStringLiteral("package"), Name(q.Fields(0)), SumFrom(q, 0)); });
  EachRow(db, tr,
          QStringLiteral("select rdb$relation_name, rdb$external_file, rdb$view_blr, rdb$relation_type, "
                         "rdb$system_flag from rdb$relations "
                         "where rdb$view_blr is not null or rdb$external_file is not null"),
          [&](Query& q) {
            // The where clause passes only views and external tables; having an external file
            // decides which kind the row is.
            const bool externalFile = !q.Fields(1).IsNull();
            CodeObject& o = add(externalFile ? QStringLiteral("external table") : QStringLiteral("view"),
                                Name(q.Fields(0)), SumFrom(q, 1));
            o.external = externalFile;
          });
  // Domains with code: one the engine made for a column is named after its column (its own
  // generated name changes with the order of creation), a named one by its name.
  EachRow(db, tr,
          QStringLiteral("select f.rdb$field_name, rf.rdb$relation_name, rf.rdb$field_name, f.rdb$computed_blr, "
                         "f.rdb$validation_blr, f.rdb$default_value, f.rdb$system_flag "
                         "from rdb$fields f left join rdb$relation_fields rf on rf.rdb$field_source = f.rdb$field_name "
                         "where f.rdb$computed_blr is not null or f.rdb$validation_blr is not null "
                         "or f.rdb$default_value is not null"),
          [&](Query& q) {
            // Through the left join, a domain used by several columns arrives once for each
            // column.
            const QString domain = Name(q.Fields(0));
            // An implicit domain tied to a column is listed under that column, so its generated
            // name never enters the line; one with no column gets the fixed name RDB$.
            if (IsImplicitDomain(domain) && !q.Fields(1).IsNull())
              add(QStringLiteral("column"), Name(q.Fields(1)) + QLatin1Char('.') + Name(q.Fields(2)), SumFrom(q, 3));
            else if (IsImplicitDomain(domain))
              add(QStringLiteral("domain"), QStringLiteral("RDB$"), SumFrom(q, 3));  // a parameter's
            else
              add(QStringLiteral("domain"), domain, SumFrom(q, 3));
          });
  EachRow(db, tr,
          QStringLiteral("select rdb$relation_name, rdb$field_name, rdb$default_value, rdb$system_flag "
                         "from rdb$relation_fields where rdb$default_value is not null"),
          [&](Query& q) {
            // Summed from the default on, so the table and column names appear only in the line.
            add(QStringLiteral("column default"), Name(q.Fields(0)) + QLatin1Char('.') + Name(q.Fields(1)),
                SumFrom(q, 2));
          });
  EachRow(db, tr,
          QStringLiteral("select rdb$index_name, rdb$relation_name, rdb$expression_blr, rdb$index_type, "
                         "rdb$system_flag from rdb$indices where rdb$expression_blr is not null"),
          [&](Query& q) { add(QStringLiteral("index"), Name(q.Fields(0)), SumFrom(q, 1)); });
  EachRow(db, tr,
          QStringLiteral("select rdb$function_name, rdb$module_name, rdb$entrypoint, rdb$input_sub_type, "
                         "rdb$output_sub_type, rdb$system_flag from rdb$filters"),
          [&](Query& q) { add(QStringLiteral("filter"), Name(q.Fields(0)), SumFrom(q, 1)).external = true; });
  // Nothing was written; the transaction served only the selects.
  tr.Rollback();
  // Sorting by Line puts equal lines next to each other, which std::unique needs in order to
  // remove them.
  std::sort(objects.begin(), objects.end());
  // A named domain with code is listed once for every column it serves.
  objects.erase(std::unique(objects.begin(), objects.end(),
                            [](const CodeObject& a, const CodeObject& b) { return a.Line() == b.Line(); }),
                objects.end());
  return objects;
}

}  // namespace kelpo::db
