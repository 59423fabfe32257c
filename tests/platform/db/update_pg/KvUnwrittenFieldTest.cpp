// A field of the update table whose provider flags leave it out of the
// statements: changing it must not end in a post that reports success while
// the value never reaches the server.

#include "KvUpdatePgFixture.h"

#include "platform/db/dataset/KvDataSetError.h"

#include <functional>

namespace {

class KvUnwrittenFieldTest : public KvUpdatePgTest {
 protected:
  void SetUp() override {
    KvUpdatePgTest::SetUp();
    if (HasFatalFailure()) return;
    exec("CREATE TABLE $s.t (id int PRIMARY KEY, name text, note text)");
    exec("INSERT INTO $s.t VALUES (1, 'a', 'x')");
  }
  std::unique_ptr<KvQueryDataSet> open(TProviderFlags noteFlags) {
    auto q = query("SELECT id, name, note FROM $s.t ORDER BY id");
    key(*q, "id");
    q->fieldByName("note")->setProviderFlags(noteFlags);
    return q;
  }
  QString serverRows() { return scalar("SELECT string_agg(id || ':' || name || ':' || coalesce(note, '-'), ',' ORDER BY id) FROM $s.t").toString(); }
};

// The refused write names the field and keeps the user's values in the record.
void expectRefused(KvDataSet& q, const std::function<void()>& write) {
  try {
    write();
    ADD_FAILURE() << "the write reported success";
  } catch (const EKvDatabaseError& e) {
    EXPECT_TRUE(e.message().contains("[note]")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("pfInUpdate")) << e.message().toStdString();
  }
  EXPECT_EQ(q.fieldByName("note")->asString(), "y");
}

TEST_F(KvUnwrittenFieldTest, ImmediatePostOfAnUnwrittenChangeFailsAndKeepsTheRecord) {
  struct Case {
    const char* what;
    bool insert;
    bool alsoName;  // a written field changes too: still no silent half-write
  } cases[] = {{"update, only the unwritten field", false, false},
               {"update, with a written field", false, true},
               {"insert", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = open(0);  // empty flags: left out of every statement
    KvTableAdapter a(q.get(), &conn);
    a.options().updateTableName = schema + ".t";
    if (c.insert) {
      q->append();
      q->fieldByName("id")->setValue(2);
    } else {
      q->edit();
    }
    if (c.alsoName) q->fieldByName("name")->setAsString("b");
    q->fieldByName("note")->setAsString("y");
    expectRefused(*q, [&] { q->post(); });
    EXPECT_EQ(q->state(), c.insert ? dsInsert : dsEdit);
    EXPECT_EQ(serverRows(), "1:a:x");
    q->cancel();
  }
}

TEST_F(KvUnwrittenFieldTest, CachedApplyOfAnUnwrittenChangeKeepsItPending) {
  auto q = open(pfInWhere);
  KvTableAdapter a(q.get(), &conn);
  a.options().updateTableName = schema + ".t";
  a.setCachedUpdates(true);
  q->edit();
  q->fieldByName("note")->setAsString("y");
  q->post();
  EXPECT_EQ(a.applyUpdates(0), 1);
  EXPECT_EQ(serverRows(), "1:a:x");
  EXPECT_TRUE(a.updatesPending());
  const KvRowError* e = a.currentRowError();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->message.contains("pfInUpdate")) << e->message.toStdString();
  EXPECT_EQ(q->fieldByName("note")->asString(), "y");
}

// What the flags legitimately leave out still posts: an unchanged field, a
// read-only one, and the written fields of the same row.
TEST_F(KvUnwrittenFieldTest, UnchangedOrReadOnlyUnwrittenFieldsDoNotStopAPost) {
  struct Case {
    const char* what;
    bool readOnly;
    bool changeNote;
    const char* server;
  } cases[] = {{"unchanged", false, false, "1:b:x"}, {"read-only, changed by code", true, true, "1:b:x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec("UPDATE $s.t SET name = 'a', note = 'x'");
    auto q = open(0);
    KvTableAdapter a(q.get(), &conn);
    a.options().updateTableName = schema + ".t";
    q->edit();
    q->fieldByName("name")->setAsString("b");
    if (c.changeNote) q->fieldByName("note")->setValue(QStringLiteral("y"));
    q->fieldByName("note")->setReadOnly(c.readOnly);  // the user could not have typed it
    q->post();
    EXPECT_EQ(q->state(), dsBrowse);
    EXPECT_EQ(serverRows(), c.server);
  }
}

}  // namespace
