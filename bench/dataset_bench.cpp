// The data-access layer against a plain fetch loop on the client interface, on a KATALOG-like
// table: first page of a list, going to the last row, full fetch. Both sides prepare their
// statement once and read in one read-only read-committed transaction.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

#include <QCoreApplication>
#include <chrono>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/datasource.h"
#include "platform/db/fbenvironment.h"
#include "platform/db/transaction.h"
#include "sidebyside.h"

using namespace kelpo::db;
using namespace Firebird;

namespace {

const char* kSelect =
    "select TRIM(UUID_TO_CHAR(GUID)) as GUID, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, KCODE, FNOM, ONOM, "
    "FILECOUNT\nfrom %1 k\nwhere KTYPE=0\n\n\norder by FNOM, ONOM, DNOM";

// One file with a table of 100,000 rows and one of 10,000, made once for the whole run.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<Database> db;
  std::unique_ptr<Transaction> read;

  Fixture() {
    db = std::make_unique<Database>();
    db->SetDatabaseName(dir.filePath("bench.fdb"));
    db->SetUserName("SYSDBA");
    db->CreateDatabase();
    for (auto [table, rows] : {std::pair{"KATALOG", 100000}, std::pair{"KATALOG10K", 10000}}) {
      db->Execute(QString("create table %1 (GUID char(16) character set octets not null primary key, "
                          "KTYPE smallint default 0, DNOM integer, DLITER varchar(40), DATE1 varchar(50), "
                          "DATE2 varchar(50), NAME blob sub_type text, PRIM varchar(200), KCODE varchar(200), "
                          "FNOM integer, ONOM integer, FILECOUNT integer)")
                      .arg(table));
      db->Execute(QString("create index %1_ORD on %1 (FNOM, ONOM, DNOM)").arg(table));
      db->Execute(QString("execute block as declare i integer = 0; begin "
                          "while (i < %2) do begin "
                          "insert into %1 (GUID, KTYPE, DNOM, DLITER, DATE1, DATE2, NAME, PRIM, KCODE, FNOM, ONOM, FILECOUNT) "
                          "values (gen_uuid(), 0, mod(:i, 997), 'а', '01.01.19' || mod(:i, 100), '31.12.19' || mod(:i, 100), "
                          "'Заголовок дела номер ' || :i, 'Примечание к делу ' || :i, 'Ф.' || mod(:i, 50) || ' Оп.1 Д.' || :i, "
                          "mod(:i, 50), mod(:i, 7), mod(:i, 3)); i = i + 1; end end")
                      .arg(table)
                      .arg(rows));
    }
    read = std::make_unique<Transaction>(*db, Transaction::ReadOptions());
    db->SetDefaultTransaction(read.get());
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

const char* TableFor(const benchmark::State& state) { return state.range(0) == 100000 ? "KATALOG" : "KATALOG10K"; }

// The layer's side: a connection and read transaction of its own, like the plain side's, and
// the list dataset, shown through a table model when withModel.
struct Layer {
  Database db;
  std::unique_ptr<Transaction> read;
  std::unique_ptr<Dataset> ds;
  std::unique_ptr<DataSource> source;
  DatasetModel model;
  Layer(const benchmark::State& state, bool withModel) {
    db.SetDatabaseName(Shared().dir.filePath("bench.fdb"));
    db.SetUserName("SYSDBA");
    db.Open();
    read = std::make_unique<Transaction>(db, Transaction::ReadOptions());
    db.SetDefaultTransaction(read.get());
    ds = std::make_unique<Dataset>(db);
    ds->SetSelectSQL(QString(kSelect).arg(TableFor(state)));
    source = std::make_unique<DataSource>(ds.get());
    if (withModel) model.SetDataSource(source.get());
  }
  ~Layer() { model.SetDataSource(nullptr); }
};

// The plain side: its own attachment, statement and transaction on the client interface.
struct Plain {
  IMaster* master = fb_get_master_interface();
  ThrowStatusWrapper st{master->getStatus()};
  IProvider* prov = master->getDispatcher();
  IAttachment* att = nullptr;
  ITransaction* tra = nullptr;
  IStatement* stmt = nullptr;
  IMessageMetadata* meta = nullptr;
  std::vector<unsigned char> buffer;
  struct Col {
    unsigned type, offset, nullOffset;
  };
  std::vector<Col> cols;

  explicit Plain(const QString& sql) {
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    QByteArray path = Shared().dir.filePath("bench.fdb").toUtf8();
    att = prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    IXpbBuilder* tpb = util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    for (int tag : {isc_tpb_read, isc_tpb_nowait, isc_tpb_read_committed, isc_tpb_rec_version}) tpb->insertTag(&st, tag);
    tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    QByteArray text = sql.toUtf8();
    stmt = att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    meta = stmt->getOutputMetadata(&st);
    buffer.resize(meta->getMessageLength(&st));
    for (unsigned i = 0; i < meta->getCount(&st); ++i)
      cols.push_back({meta->getType(&st, i) & ~1u, meta->getOffset(&st, i), meta->getNullOffset(&st, i)});
  }
  ~Plain() {
    meta->release();
    stmt->free(&st);
    tra->rollback(&st);
    att->detach(&st);
    st.dispose();
  }
  IResultSet* Open() { return stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0); }
  // Every column of the fetched row as text, blobs included when withBlobs.
  void ReadRow(bool withBlobs) {
    for (const Col& c : cols) {
      short null;
      std::memcpy(&null, &buffer[c.nullOffset], 2);
      if (null) continue;
      const unsigned char* p = &buffer[c.offset];
      QString s;
      if (c.type == SQL_VARYING) {
        unsigned short len;
        std::memcpy(&len, p, 2);
        s = QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
      } else if (c.type == SQL_LONG) {
        int v;
        std::memcpy(&v, p, 4);
        s = QString::number(v);
      } else if (c.type == SQL_BLOB && withBlobs) {
        IBlob* blob = att->openBlob(&st, tra, reinterpret_cast<ISC_QUAD*>(const_cast<unsigned char*>(p)), 0, nullptr);
        QByteArray bytes;
        char seg[8192];
        unsigned got = 0;
        for (;;) {
          int rc = blob->getSegment(&st, sizeof seg, seg, &got);
          if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT) break;
          bytes.append(seg, got);
        }
        blob->close(&st);
        s = QString::fromUtf8(bytes);
      }
      benchmark::DoNotOptimize(s);
    }
  }
};

// What a list shows when it opens: the first 50 rows with every column's display text.
void ShowFirstPage(Dataset& ds, DatasetModel& model) {
  ds.Close();
  ds.Open();
  while (model.rowCount() < 50 && model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < model.columnCount(); ++c) benchmark::DoNotOptimize(model.data(model.index(r, c)));
}

void PlainFirstPage(Plain& p) {
  IResultSet* rs = p.Open();
  for (int r = 0; r < 50 && rs->fetchNext(&p.st, p.buffer.data()) == IStatus::RESULT_OK; ++r) p.ReadRow(true);
  rs->close(&p.st);
}

void FirstPageLayer(benchmark::State& state) {
  Layer layer(state, true);
  for (auto _ : state) ShowFirstPage(*layer.ds, layer.model);
}

void FirstPagePlain(benchmark::State& state) {
  Plain p(QString(kSelect).arg(TableFor(state)));
  for (auto _ : state) PlainFirstPage(p);
}

// The first page as the grid shows it, through the model.
void LayerFirstPage(Layer& layer) { ShowFirstPage(*layer.ds, layer.model); }

void LayerLast(Layer& layer) {
  Dataset& ds = *layer.ds;
  ds.Close();
  ds.Open();
  ds.Last();
  benchmark::DoNotOptimize(ds.RecNo());
}

void PlainLast(Plain& p) {
  IResultSet* rs = p.Open();
  int n = 0;
  while (rs->fetchNext(&p.st, p.buffer.data()) == IStatus::RESULT_OK) ++n;
  rs->close(&p.st);
  benchmark::DoNotOptimize(n);
}

// Every row, every value but the memo read as text: what an export of a list does.
void LayerFullFetch(Layer& layer) {
  Dataset& ds = *layer.ds;
  ds.Close();
  ds.Open();
  std::vector<Field*> fields;
  for (int i = 0; i < ds.FieldCount(); ++i)
    if (ds.Fields(i).DataType() != FieldType::Memo) fields.push_back(&ds.Fields(i));
  for (; !ds.Eof(); ds.Next())
    for (Field* f : fields) benchmark::DoNotOptimize(f->AsString());
}

void PlainFullFetch(Plain& p) {
  IResultSet* rs = p.Open();
  while (rs->fetchNext(&p.st, p.buffer.data()) == IStatus::RESULT_OK) p.ReadRow(false);
  rs->close(&p.st);
}

// The two sides in turn, A B B A, until each has run three times and two seconds have passed
// (sidebyside.h): the counters give each side's median time and the min, median and max of
// their ratio.
template <void (*LayerSide)(Layer&), void (*PlainSide)(Plain&), bool WithModel = false>
void SideBySide(benchmark::State& state) {
  Layer layer(state, WithModel);
  Plain p(QString(kSelect).arg(TableFor(state)));
  for (auto _ : state) {
    const kelpo::bench::SideBySideFigures f = kelpo::bench::RunSideBySide(
        [&] { return kelpo::bench::TimeMs([&] { LayerSide(layer); }); },
        [&] { return kelpo::bench::TimeMs([&] { PlainSide(p); }); });
    kelpo::bench::PutSideBySide(state, f, "layer", "plain");
  }
}

void FirstPageSideBySide(benchmark::State& state) { SideBySide<LayerFirstPage, PlainFirstPage, true>(state); }
void LastSideBySide(benchmark::State& state) { SideBySide<LayerLast, PlainLast>(state); }
void FullFetchSideBySide(benchmark::State& state) { SideBySide<LayerFullFetch, PlainFullFetch>(state); }

}  // namespace

BENCHMARK(FirstPageLayer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPagePlain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPageSideBySide)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LastSideBySide)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FullFetchSideBySide)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  PrepareFirebirdEnvironment(QStringLiteral(KELPO_PROGRAM_DIR));
  benchmark::Initialize(&argc, argv);
  Shared();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Shared().read.reset();
  Shared().db.reset();
  return 0;
}
