#pragma once
// The full archive system's data module of the current archive (CurIDA), as far as the exchange
// with a job file needs it: its fonds, the inventories of the current fond, the archival files
// of the current inventory, the documents of the current file and the catalogue cards, all on
// MainDM's server connection. This edition never creates it (DM stays null).
//
// User-interface thread only.
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

namespace kelpo {

class TMainDM;

class TDM {
 public:
  // Sets up the datasets on main's connection and transactions; opens nothing.
  explicit TDM(TMainDM& main);
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // Opens fonds, inventories, files, documents and cards of CurIDA.
  void Open();

  db::Dataset Fonds;
  db::Dataset Opis;   // detail of Fonds by GUID_FOND
  db::Dataset Delo;   // archival files, detail of Opis by GUID_OPIS
  db::Dataset Docs1;  // documents, detail of Delo by GUID_PARENT
  db::Dataset Docs;   // catalogue cards
  db::DataSource DSFonds;
  db::DataSource DSOpis;
  db::DataSource DSDelo;
  db::DataSource DSDocs1;
  db::DataSource DSDocs;
};

}  // namespace kelpo
