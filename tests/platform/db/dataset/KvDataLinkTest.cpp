// Data sources and data links: notifications for scrolling and editing,
// muting of controls while the dataset's controls are disabled, the "same
// dataset" test.

#include "KvDataSetFixture.h"

// The recorder is hooked before the link gets its source, because the dataset is already open and
// ActiveChanged comes during setDataSource().
TEST(KvDataLink, ScrollNotifiesWithDistance) {
  auto ds = kvPeople({{1, "a", bcd("1"), kvNull()}, {2, "b", bcd("2"), kvNull()}, {3, "c", bcd("3"), kvNull()}});
  KvDataSource src;
  src.setDataSet(ds.get());
  KvFunctionDataLink link;
  KvRecorder rec;
  rec.hook(link);
  link.setDataSource(&src);
  EXPECT_EQ(rec.take(), QStringList{"link:ActiveChanged"});
  EXPECT_TRUE(link.active());
  ds->moveBy(2);
  ds->prior();
  ds->first();
  // moveBy(2) goes from row 1 to row 3 and prior() back to row 2, hence the distances 2 and -1.
  // first() reports a changed dataset instead of a distance.
  EXPECT_EQ(rec.take(), (QStringList{"link:CheckBrowseMode", "link:DataSetScrolled(2)", "link:CheckBrowseMode",
                                     "link:DataSetScrolled(-1)", "link:CheckBrowseMode", "link:DataSetChanged"}));
  ds->fieldByName("id")->focusControl();
  EXPECT_EQ(rec.take(), QStringList{"link:FocusControl(id)"});
}

TEST(KvDataLink, ControlsHearNothingWhileDisabledOtherLinksDo) {
  auto ds = kvPeople({{1, "a", bcd("1"), kvNull()}, {2, "b", bcd("2"), kvNull()}});
  KvDataSource src;
  src.setDataSet(ds.get());
  KvFunctionDataLink control, observer;
  // This flag alone sets the two links apart; they share one source.
  control.setVisualControl(true);
  KvRecorder recControl, recObserver;
  recControl.hook(control);
  recObserver.hook(observer);
  control.setDataSource(&src);
  observer.setDataSource(&src);
  // Drops the notifications from linking, so that the later checks see just what the edits cause.
  recControl.take();
  recObserver.take();

  ds->disableControls();
  ds->disableControls();  // a counter: two disables need two enables
  EXPECT_TRUE(ds->controlsDisabled());
  ds->next();
  ds->edit();
  ds->fieldByName("name")->setValue(QStringLiteral("x"));
  ds->post();
  EXPECT_TRUE(recControl.take().isEmpty());
  EXPECT_FALSE(recObserver.take().isEmpty());
  ds->enableControls();
  // One disable is still open, so the control stays muted and what it missed stays pending.
  EXPECT_TRUE(recControl.take().isEmpty());
  ds->enableControls();
  EXPECT_FALSE(ds->controlsDisabled());
  EXPECT_EQ(recControl.take(), QStringList{"link:DataSetChanged"}) << "one change notification on enabling";

  // Closing while disabled: a layout change when enabled again.
  ds->disableControls();
  // Reopening outweighs plain data changes: the control gets one LayoutChanged, with no
  // ActiveChanged for the close or the open.
  ds->close();
  ds->open();
  ds->enableControls();
  const QStringList after = recControl.take();
  EXPECT_EQ(after, QStringList{"link:LayoutChanged"});
}

TEST(KvDataLink, EditingNotificationsAndDataSourceEvents) {
  auto ds = kvPeople({{1, "a", bcd("1"), kvNull()}});
  KvDataSource src;
  QStringList log;
  // States are logged as numbers: 2 is dsEdit, 1 is the open dataset that is not being edited.
  src.OnStateChange = [&](KvDataSource* s) { log << QStringLiteral("state:%1").arg(s->state()); };
  src.OnDataChange = [&](KvDataSource*, KvField* f) { log << QStringLiteral("data:%1").arg(f ? f->fieldName() : QStringLiteral("nil")); };
  src.setDataSet(ds.get());
  EXPECT_EQ(log, (QStringList{"state:1", "data:nil"}));
  log.clear();
  KvFunctionDataLink link;
  link.setDataSource(&src);
  EXPECT_TRUE(link.edit());  // AutoEdit
  EXPECT_EQ(ds->state(), dsEdit);
  EXPECT_TRUE(link.editing());
  ds->fieldByName("name")->setValue(QStringLiteral("b"));
  ds->cancel();
  EXPECT_FALSE(link.editing());
  // edit() gives state:2 and data:nil, setting the field gives data:name, and cancel() gives
  // state:1 and data:nil. A change without a field means the whole record.
  EXPECT_EQ(log, (QStringList{"state:2", "data:nil", "data:name", "state:1", "data:nil"}));
  src.setAutoEdit(false);
  EXPECT_FALSE(link.edit());
  // The dataset is still open; the disabled source by itself makes the link inactive.
  src.setEnabled(false);
  EXPECT_FALSE(link.active());
}

TEST(KvDataLink, SameDatasetAndLifetimes) {
  auto ds = kvPeople();
  KvDataSource a, b, c;
  a.setDataSet(ds.get());
  b.setDataSet(ds.get());
  EXPECT_TRUE(a.isLinkedTo(&b));
  EXPECT_FALSE(a.isLinkedTo(&c));
  // Two sources count as linked through a shared dataset, so one without a dataset is not linked
  // even to itself.
  EXPECT_FALSE(c.isLinkedTo(&c));
  auto link = std::make_unique<KvFunctionDataLink>();
  {
    // Freed at the end of the block while the link lives on, so the source has to detach itself
    // from the link.
    KvDataSource temp;
    temp.setDataSet(ds.get());
    link->setDataSource(&temp);
    EXPECT_TRUE(link->active());
  }
  EXPECT_EQ(link->dataSource(), nullptr) << "a freed data source leaves its links";
  EXPECT_FALSE(link->active());
  link->setDataSource(&a);
  // Locals go in reverse order, which would free the sources before the dataset. The reset forces
  // the other order, where the dataset must clear the pointers held by its sources.
  ds.reset();  // the dataset goes first
  EXPECT_EQ(a.dataSet(), nullptr);
  EXPECT_FALSE(link->active());
}
