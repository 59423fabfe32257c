/*
 * Drives a reflector, bound through a data source to a scripted in-memory data set, and compares
 * the events it raises with the script calls the data set records. The fixture binds first and
 * hooks the log last, so a test starts with an empty log. Reading the log with take also empties
 * it, so each check covers only what happened since the previous one. The script appears on a
 * change of state or when asked for, so tests that look at other calls create it first.
 */
#include "ViewTestSupport.h"

#include "framework/ui/views/TDataLinkReflector.h"
#include "platform/db/dataset/KvDataSource.h"

#include <gtest/gtest.h>

namespace {

// Gives an open data set with ids 1 to `rows`, standing on the first record. The additions are
// committed, so the tests do not start with pending updates.
std::unique_ptr<KvScriptedMemDataSet> people(int rows) {
  auto ds = std::make_unique<KvScriptedMemDataSet>();
  ds->addFieldDef(QStringLiteral("id"), ftInteger);
  ds->addFieldDef(QStringLiteral("name"), ftWideString, 40);
  ds->open();
  for (int i = 1; i <= rows; ++i) ds->appendRecord({i, QStringLiteral("osoba %1").arg(i)});
  ds->commitUpdates();
  ds->first();
  return ds;
}

// Every event of the reflector, in order, as short names.
struct EventLog {
  QStringList log;
  void hook(TCustomDataLinkReflector& r) {
    // Makes a handler that ignores the sender and writes a fixed name, for the events that carry
    // no further value.
    auto plain = [this](const char* n) { return [this, n](QObject*) { log << QString::fromLatin1(n); }; };
    r.OnActiveChanged = plain("active");
    r.OnCheckBrowseMode = plain("browse");
    r.OnDataSetChanged = plain("changed");
    r.OnEditingChanged = plain("editing");
    r.OnLayoutChanged = plain("layout");
    r.OnUpdateData = plain("update");
    r.OnDataSourceChanged = plain("source");
    r.OnDataSetScrolled = [this](QObject*, int d) { log << QStringLiteral("scrolled(%1)").arg(d); };
    r.OnRecordChanged = [this](QObject*, KvField* f) {
      // A null field means that the record as a whole changed and is logged as "nil".
      log << QStringLiteral("record(%1)").arg(f ? f->fieldName() : QStringLiteral("nil"));
    };
    r.OnFocusControl = [this](QObject*, KvField* f) { log << QStringLiteral("focus(%1)").arg(f->fieldName()); };
  }
  // Returns the events gathered so far and leaves the log empty.
  QStringList take() { return std::exchange(log, {}); }
};

struct Step {
  // Label for the trace of a failing step. `events` must appear in the given order, though others
  // may come between them; `scriptCalls` need only be present.
  const char* what;
  std::function<void(KvScriptedMemDataSet&)> run;
  QStringList events;
  QStringList scriptCalls;  // with the script made before the step
};

class ReflectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = people(10);
    source.setDataSet(ds.get());
    reflector.SetDataSource(&source);
    events.hook(reflector);
  }
  // Members are destroyed in reverse order, so the reflector goes before the source and the source
  // before the data set they refer to.
  std::unique_ptr<KvScriptedMemDataSet> ds;
  KvDataSource source;
  TDataLinkReflector reflector;
  EventLog events;
};

TEST_F(ReflectorTest, AccessorsAnswerFromTheLink) {
  EXPECT_EQ(reflector.DataSource(), &source);
  EXPECT_EQ(reflector.DataSet(), ds.get());
  EXPECT_TRUE(reflector.Active());
  EXPECT_FALSE(reflector.Editing());
  EXPECT_EQ(reflector.RecordCount(), 10);
  EXPECT_TRUE(reflector.BOF());
  EXPECT_FALSE(reflector.Eof());
  // The link buffers a single record, so the active record is index 0 of that buffer, not a
  // position in the data set.
  EXPECT_EQ(reflector.BufferCount(), 1);
  EXPECT_EQ(reflector.ActiveRecord(), 0);
  reflector.SetReadOnly(true);
  EXPECT_TRUE(reflector.ReadOnly());
  EXPECT_TRUE(reflector.DataLink()->visualControl());
}

// Each operation gives its events and, once the data set's script exists,
// its script calls; the script is made by a change of state only.
TEST_F(ReflectorTest, OperationsGiveEventsAndScriptCalls) {
  // The steps run on one data set, each from the state the last one left: the scrolls go from
  // record 1 to 4 and back to 2, then that record is edited, changed and posted. Reordering them
  // would break, for instance, the field change, which relies on the edit before it.
  const std::vector<Step> steps = {
      {"scroll by 3", [](KvScriptedMemDataSet& d) { d.moveBy(3); }, {"scrolled(3)"}, {"OnDataSetScrolled(3)"}},
      {"scroll back 2", [](KvScriptedMemDataSet& d) { d.moveBy(-2); }, {"scrolled(-2)"}, {"OnDataSetScrolled(-2)"}},
      {"edit", [](KvScriptedMemDataSet& d) { d.edit(); }, {"editing"}, {"OnStateChange()"}},
      {"field change",
       [](KvScriptedMemDataSet& d) { d.findField(QStringLiteral("name"))->setValue(QStringLiteral("x")); },
       {"record(name)"},
       {"OnRecordChanged(name)"}},
      {"post", [](KvScriptedMemDataSet& d) { d.post(); }, {}, {}},
      {"edit and cancel",
       [](KvScriptedMemDataSet& d) {
         d.edit();
         d.cancel();
       },
       {},
       {}},
      {"close", [](KvScriptedMemDataSet& d) { d.close(); }, {"active"}, {}},
      {"open", [](KvScriptedMemDataSet& d) { d.open(); }, {"active"}, {}},
  };
  // The first pass begins without a script, so its scrolls have no calls to check until the edit
  // makes one. The second pass creates the script up front, so the calls of the scrolls are
  // checked too.
  for (const bool scriptMade : {false, true}) {
    ds = people(10);
    source.setDataSet(ds.get());
    // Binding the new data set raises events of its own, which must not count for the first step.
    events.take();
    if (scriptMade) ds->GetScriptingProvider();
    for (const Step& s : steps) {
      // Keeps only the calls of the coming step. The pointer is null until the script is made.
      if (ds->script) ds->script->calls.clear();
      s.run(*ds);
      const QStringList got = events.take();
      SCOPED_TRACE(std::string(s.what) + (scriptMade ? " (script made)" : ""));
      // The events that a step must give, in order, among those it gave.
      int at = 0;
      for (const QString& e : s.events) {
        // The search starts from the previous match, so an event that came too early is not found
        // and gives -1.
        at = int(got.indexOf(e, at));
        EXPECT_GE(at, 0) << e.toStdString() << " missing in " << got.join(' ').toStdString();
        if (at < 0) break;
      }
      if (ds->script) {
        for (const QString& c : s.scriptCalls)
          EXPECT_TRUE(ds->script->calls.contains(c))
              << c.toStdString() << " missing in " << ds->script->calls.join(' ').toStdString();
      }
    }
    // Only a change of state made the script.
    EXPECT_TRUE(ds->IsScriptingProviderExists());
  }
}

TEST_F(ReflectorTest, ScrollingAloneMakesNoScript) {
  // Three moves in both directions, none of which changes the state, so none may create the
  // script.
  ds->moveBy(2);
  ds->last();
  ds->first();
  EXPECT_FALSE(ds->IsScriptingProviderExists());
  ds->edit();
  ASSERT_TRUE(ds->IsScriptingProviderExists());
  // The state change that creates the script is also its first call. value(0) gives an empty
  // string for an empty list, so a missing call fails the check without an index error.
  EXPECT_EQ(ds->script->calls.value(0), QStringLiteral("OnStateChange()"));
  ds->script->calls.clear();
  ds->cancel();
  EXPECT_TRUE(ds->script->calls.contains(QStringLiteral("OnStateChange()"))) << ds->script->calls.join(' ').toStdString();
}

TEST_F(ReflectorTest, EventComesAfterTheScriptCall) {
  // Needed because scrolling does not make the script by itself, and there would be no calls to
  // read in the handler.
  ds->GetScriptingProvider();
  QStringList order;
  // Replaces the logging handler. It notes the script calls known at the moment of the event, so
  // finding the scroll call in the text proves that the script ran first.
  reflector.OnDataSetScrolled = [&](QObject* sender, int) {
    EXPECT_EQ(sender, &reflector);
    order << QStringLiteral("event:") + ds->script->calls.join(' ');
  };
  ds->moveBy(1);
  EXPECT_EQ(order, QStringList{QStringLiteral("event:OnDataSetScrolled(1)")});
}

TEST_F(ReflectorTest, WholeRecordChangeGivesNil) {
  ds->GetScriptingProvider();
  ds->script->calls.clear();
  // The invalid QVariant names no field, so both sides must report "nil", and nothing else, as the
  // lists are compared whole.
  ds->dataEvent(deRecordChange, QVariant());
  EXPECT_EQ(events.take(), QStringList{QStringLiteral("record(nil)")});
  EXPECT_EQ(ds->script->calls, QStringList{QStringLiteral("OnRecordChanged(nil)")});
}

TEST_F(ReflectorTest, SilentWhileControlsAreDisabled) {
  // With the script already made, an empty call list really means silence and not a missing
  // script.
  ds->GetScriptingProvider();
  ds->script->calls.clear();
  ds->disableControls();
  ds->moveBy(4);
  ds->edit();
  ds->findField(QStringLiteral("name"))->setValue(QStringLiteral("y"));
  ds->post();
  EXPECT_TRUE(events.take().isEmpty());
  EXPECT_TRUE(ds->script->calls.isEmpty());
  ds->enableControls();
  // Enabling tells the link that the whole data set changed.
  EXPECT_FALSE(events.take().isEmpty());
}

TEST_F(ReflectorTest, SecondSourceOfTheSameDataSetKeepsTheFirst) {
  KvDataSource second;
  second.setDataSet(ds.get());
  reflector.SetDataSource(&second);
  // The new source leads to the data set already bound, so the old source stays. The source event
  // is raised all the same.
  EXPECT_EQ(reflector.DataSource(), &source);
  EXPECT_EQ(events.take(), QStringList{QStringLiteral("source")});
  // The same source again: nothing at all.
  reflector.SetDataSource(&source);
  EXPECT_TRUE(events.take().isEmpty());
}

TEST_F(ReflectorTest, SourceOfAnotherDataSetRebinds) {
  // Two records instead of ten, so that the count shows which data set the reflector reads.
  auto other = people(2);
  KvDataSource second;
  second.setDataSet(other.get());
  reflector.SetDataSource(&second);
  EXPECT_EQ(reflector.DataSource(), &second);
  EXPECT_EQ(reflector.RecordCount(), 2);
  events.take();
  // The old data set moves first: the reflector must no longer hear it, while the new one's scroll
  // must arrive.
  ds->moveBy(1);
  EXPECT_TRUE(events.take().isEmpty());
  other->moveBy(1);
  EXPECT_TRUE(events.take().contains(QStringLiteral("scrolled(1)")));
}

TEST_F(ReflectorTest, FreedSourceUnbinds) {
  auto temporary = std::make_unique<KvDataSource>();
  temporary->setDataSet(ds.get());
  // Unbinds first, because a second source of the same data set would be turned down in favour of
  // the one already bound.
  reflector.SetDataSource(nullptr);
  reflector.SetDataSource(temporary.get());
  events.take();
  // Frees the source while the reflector is bound to it; the data set itself stays open.
  temporary.reset();
  EXPECT_EQ(reflector.DataSource(), nullptr);
  // The link goes inactive with its source, then the source change is told.
  EXPECT_EQ(events.take(), (QStringList{QStringLiteral("active"), QStringLiteral("source")}));
  EXPECT_FALSE(reflector.Active());
  ds->moveBy(1);
  EXPECT_TRUE(events.take().isEmpty());
}

TEST_F(ReflectorTest, FixedSourceStaysWhileLoading) {
  // Has no data set, so it differs from the bound source and would normally be taken.
  KvDataSource second;
  reflector.SetDataSourceFixed(true);
  reflector.SetLoading(true);
  reflector.SetDataSource(&second);
  EXPECT_EQ(reflector.DataSource(), &source);
  // Only the two flags together hold the source: with loading off, the same call goes through
  // although the source is still marked as fixed.
  reflector.SetLoading(false);
  reflector.SetDataSource(&second);
  EXPECT_EQ(reflector.DataSource(), &second);
}

TEST_F(ReflectorTest, DataSetWithoutScriptOwnerStillRaisesEvents) {
  // A data set of the plain class, without the script of the fixture's one, so the events must not
  // depend on a script being there.
  KvMemDataSet plain;
  plain.addFieldDef(QStringLiteral("id"), ftInteger);
  plain.open();
  plain.appendRecord({1});
  plain.appendRecord({2});
  plain.first();
  KvDataSource s;
  // From here on the plain data set is bound in place of the fixture's, and the events of that
  // switch are thrown away before the moves.
  s.setDataSet(&plain);
  reflector.SetDataSource(&s);
  events.take();
  plain.next();
  plain.edit();
  const QStringList got = events.take();
  EXPECT_TRUE(got.contains(QStringLiteral("scrolled(1)")));
  EXPECT_TRUE(got.contains(QStringLiteral("editing")));
}

}  // namespace
