/*
 * Exercises the free helpers around queries: functions registered with the expression engine, the
 * connection definition kept for a side connection, and the lookups between master and detail
 * queries. The tests work on shared objects reached through global accessors. The variable and the
 * user id are put back by the tests that set them, while the side connection's definition stays
 * registered. Failures are compared by their Polish text as well as by exception type, so
 * rewording a message breaks a test.
 */
#include "../RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/query/KvQueryRoutines.h"
#include "framework/core/query/KvRowLockRegistry.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/update/KvTableAdapter.h"
#include "framework/core/session/TUser.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExpression.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryRoutines, GetVariableInAnyLetterCaseAndUnknown) {
  RegisterADFunctions();
  RegisterADFunctions();  // twice changes nothing
  TKvVariable* rok = KvSchemaVariables()->Add();
  rok->SetName("Rok");
  rok->SetValue(2024);
  for (const QString& text : {QString("GETVARIABLE('Rok')"), QString("getvariable('ROK')"), QString("GetVariable('rok') + 1")}) {
    const QVariant v = KvExpression::compile(text).evaluate();
    // Only the third text ends in "1", so it expects 2024 + 1 = 2025, and the other two expect the
    // bare value.
    EXPECT_EQ(v.toInt(), text.endsWith("1") ? 2025 : 2024) << text.toStdString();
  }
  try {
    KvExpression::compile("GETVARIABLE('Brak')").evaluate();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "brak zmiennej [Brak]");
  }
  // evaluate() isn't called here, so compile() itself must reject the missing argument.
  EXPECT_THROW(KvExpression::compile("GETVARIABLE()"), EKvError);
  delete rok;
}

TEST(QueryRoutines, UserIdIsTheLoggedInUsersId) {
  RegisterADFunctions();
  CurrentUser()->SetUzytkownikID(42);
  EXPECT_EQ(KvExpression::compile("USERID()").evaluate().toInt(), 42);
  EXPECT_EQ(KvExpression::compile("userid() = 42").evaluate().toBool(), true);
  CurrentUser()->SetUzytkownikID(0);
}

TEST(QueryRoutines, SideConnectionKeepsTheFirstDefinitionAndFailsInPolish) {
  // Both passes use the same connection name and both throw. The second message still names the
  // first path, because the definition stored by the first call survives its failure and isn't
  // overwritten.
  for (const QString& db : {QString("/dane/pierwsza"), QString("/dane/druga")}) {
    try {
      CreateADSConnection("Magazyn", db, "ADT");
      FAIL();
    } catch (const EKvException& e) {
      EXPECT_TRUE(e.message().startsWith("Nieobsługiwane")) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains("/dane/pierwsza"));
    }
  }
  const KvConnectionDef& def = KvConnectionManager::instance().definitions().get("Magazyn_Connection");
  EXPECT_EQ(def.database(), "/dane/pierwsza");
  EXPECT_EQ(def.value("TableType"), "ADT");
  EXPECT_EQ(def.value("CharacterSet"), "OEM");
  EXPECT_EQ(def.value("ServerTypes"), "Local");
  EXPECT_EQ(KvSideConnectionDefName("X"), "X_Connection");
}

TEST(QueryRoutines, MasterAndDetailHelpers) {
  KvMemDataSet plain;
  try {
    MasterDataSource(&plain);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono nadrzędnego źródła danych");
  }
  EXPECT_THROW(MasterDataSource(nullptr), EKvError);
  TKvQuery master(nullptr, "Faktury");
  TKvQuery detail(nullptr, "Pozycje");
  EXPECT_THROW(MasterDataSource(&detail), EKvError);
  // The link joins the two update objects, yet MasterDataSource leads from the detail back to the
  // master query itself.
  detail.UpdateObject()->setMaster(master.UpdateObject(), KvMasterLink{"ID", "FAKTURA_ID"});
  EXPECT_EQ(MasterDataSource(&detail), &master);
  EXPECT_EQ(FindDetailQuery(&master, "Pozycje"), &detail);
  // A null master or an empty name yields null. Only a name that is given but not matched throws,
  // and matching is case-sensitive.
  EXPECT_EQ(FindDetailQuery(nullptr, "Pozycje"), nullptr);
  EXPECT_EQ(FindDetailQuery(&master, ""), nullptr);
  try {
    FindDetailQuery(&master, "pozycje");
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono podrzędnego źródła danych [pozycje]");
  }
}

}  // namespace
