// The scripts' data access over the system's queries: master and detail
// datasets, local-table connections.

#include "LibraryTestSupport.h"

#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvVariant.h"
#include "platform/db/update/KvTableAdapter.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvScriptDataAccess.h"

#include <gtest/gtest.h>

namespace {

class DataAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installing null hands back the current data access, which has to be saved before the next
    // line puts another in its place.
    previous = IKvScriptDataAccess::install(nullptr);
    KvScriptDataAccess::install();
  }
  void TearDown() override { IKvScriptDataAccess::install(std::move(previous)); }
  // Turns both outcomes into one string, a value as text or "error: " followed by the exception's
  // message, so a table row can expect either.
  std::string run(KvScriptEngine& e, const QString& body) {
    try {
      return kvVarToStr(runTestIn(e, body)).toStdString();
    } catch (const std::exception& ex) {
      return std::string("error: ") + ex.what();
    }
  }
  // Declared before previous, so it is destroyed after it. TearDown runs before both, which means
  // the earlier data access is restored while the scope still exists.
  LibraryScope scope;
  std::unique_ptr<IKvScriptDataAccess> previous;
};

TEST_F(DataAccess, MasterAndDetailDatasets) {
  TKvQuery master(nullptr, QStringLiteral("Faktury"));
  TKvQuery detail(nullptr, QStringLiteral("Pozycje"));
  TKvQuery other(nullptr, QStringLiteral("Inne"));
  // The relation is made between the update objects, not the queries themselves. other gets no
  // link and so stands for a dataset with neither master nor detail.
  detail.UpdateObject()->setMaster(master.UpdateObject(), KvMasterLink{QStringLiteral("ID"), QStringLiteral("FAKTURA_ID")});
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"Result := BoolToStr(GetMasterDataset(DETAIL) = MASTER, True);", "True"},
      {"Result := BoolToStr(GetDetailDataset(MASTER, 'Pozycje') = DETAIL, True);", "True"},
      // Names compare exactly.
      {"Result := GetDetailDataset(MASTER, 'pozycje');", "error: Nie znaleziono podrzędnego źródła danych [pozycje]"},
      {"Result := GetMasterDataset(MASTER);", "error: Nie znaleziono nadrzędnego źródła danych"},
      {"Result := GetMasterDataset(OTHER);", "error: Nie znaleziono nadrzędnego źródła danych"},
      {"Result := GetDetailDataset(OTHER, 'Pozycje');", "error: Nie znaleziono podrzędnego źródła danych [Pozycje]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    KvScriptEngine e;
    e.addObject(QStringLiteral("MASTER"), &master);
    e.addObject(QStringLiteral("DETAIL"), &detail);
    e.addObject(QStringLiteral("OTHER"), &other);
    EXPECT_EQ(run(e, QLatin1String(c.body)), c.expected);
  }
}

TEST_F(DataAccess, LocalTableConnectionsHaveNoDriver) {
  KvScriptEngine e;
  const std::string r = run(e, QStringLiteral("Result := AcquireConnection('MagazynSkryptu', '/dane/magazyn');"));
  // rfind with position 0 can match only at the start, so this is a prefix test; text after the
  // connection name is left open.
  EXPECT_EQ(r.rfind("error: Nieobsługiwane połączenie [MagazynSkryptu_Connection]", 0), 0u) << r;
}

}  // namespace
