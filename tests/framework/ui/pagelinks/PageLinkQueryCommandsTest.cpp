#include "framework/ui/pagelinks/KvPageLinkQueryCommands.h"

#include "PageLinkFakes.h"

#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"

#include <gtest/gtest.h>

// The Where and Param commands reach the query's structure in list order,
// the Param one with the source row's value; the other commands do not.
TEST(PageLinkQueryCommandsTest, WhereAndParamCommandsInListOrder) {
  FakeProvider provider;
  TKvDockedPageLink link;
  link.SetPage("Towary");
  link.SetLockSourceForm(false);
  auto add = [&](KvPageLinkTypes::TKvPageLinkCommandType type) {
    TKvPageLinkCommand* c = link.CommandList()->Add();
    c->SetCommandType(type);
    return c->Params();
  };
  add(KvPageLinkTypes::plctLocate);
  auto* where = qobject_cast<TKvWherePageLinkCommandParam*>(add(KvPageLinkTypes::plctWhere));
  where->SetDataSet("TOWARY");
  where->SetCustomWhere("aktywny = 1");
  auto* param = qobject_cast<TKvParamPageLinkCommandParam*>(add(KvPageLinkTypes::plctParam));
  param->SetDataSet("TOWARY");
  param->SetFieldName("NAME");
  param->SetParamName("P_NAZWA");
  param->Prepare();  // no source yet: no value
  EXPECT_FALSE(param->Value().isValid());
  link.OpenPageForDataSet(&provider.data, nullptr);  // prepares without an opener: the error is shown
  const KvPageLinkCommandList list = kvQueryPageLinkCommands(&link);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].kind, ::plctWhere);
  EXPECT_EQ(list[0].dataSet, "TOWARY");
  EXPECT_EQ(list[0].customWhere, "aktywny = 1");
  EXPECT_EQ(list[1].kind, ::plctParam);
  EXPECT_EQ(list[1].paramName, "P_NAZWA");
  EXPECT_EQ(list[1].value, QVariant(QStringLiteral("a")));
  EXPECT_TRUE(kvQueryPageLinkCommands(nullptr).isEmpty());
}
