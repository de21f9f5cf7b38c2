// Prints the code-carrying objects of database files (codeobjects.h), one line each.
//   kelpo_codeprint <file.fdb>...
//     the objects of each file;
//   kelpo_codeprint --source <out.cpp> <template.fdb> <scratch folder> <earlier.code>
//     the C++ source of the accepted lists (data/jobcodelists.h): a database made afresh in the
//     scratch folder gives the engine's own objects, the template the program's and the
//     engine's, earlier.code the earlier revisions of the template.
// The engine is found through FIREBIRD, as the program finds it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "platform/db/codeobjects.h"
#include "platform/db/database.h"

using namespace kelpo::db;

namespace {

QByteArray Lines(Database& db) {
  QByteArray out;
  for (const CodeObject& o : ReadCodeObjects(db)) out += o.Line().toUtf8() + '\n';
  return out;
}

QByteArray LinesOf(const QString& path) {
  Database db;
  db.SetDatabaseName(path);
  db.SetNoDbTriggers(true);
  db.Open();
  QByteArray out = Lines(db);
  db.Close();
  return out;
}

QByteArray EngineLines(const QString& folder) {
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(QStringLiteral("engine.fdb"));
  QFile::remove(path);
  Database db;
  db.SetDatabaseName(path);
  db.CreateDatabase(QStringLiteral("UTF8"), 16384);
  QByteArray out = Lines(db);
  db.Close();
  QFile::remove(path);
  return out;
}

QByteArray Function(const char* name, const QByteArray& text) {
  return QByteArray("const char* ") + name + "() {\n  return R\"code(" + text + ")code\";\n}\n\n";
}

int Source(const QString& out, const QString& templ, const QString& scratch, const QString& earlierPath) {
  QFile earlier(earlierPath);
  if (!earlier.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "kelpo_codeprint: %s cannot be read\n", qPrintable(earlierPath));
    return 1;
  }
  QByteArray text =
      "// Written by the build (kelpo_codeprint): the code a job file may carry.\n"
      "#include \"data/jobcodelists.h\"\n\nnamespace kelpo::jobcode {\n\n";
  text += Function("EngineCode", EngineLines(scratch));
  text += Function("TemplateCode", LinesOf(templ));
  text += Function("EarlierTemplateCode", earlier.readAll());
  text += "}  // namespace kelpo::jobcode\n";
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    std::fprintf(stderr, "kelpo_codeprint: %s cannot be written\n", qPrintable(out));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  try {
    if (args.value(0) == QLatin1String("--source")) {
      if (args.size() != 5) return 2;
      return Source(args[1], args[2], args[3], args[4]);
    }
    if (args.isEmpty()) return 2;
    for (const QString& path : args) std::fputs(LinesOf(path).constData(), stdout);
  } catch (const DbError& e) {
    std::fprintf(stderr, "kelpo_codeprint: %s\n", e.Message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
