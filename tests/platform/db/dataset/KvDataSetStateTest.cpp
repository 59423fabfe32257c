// State machine of the dataset: the order of events and link notifications
// through open, insert, post, edit, cancel, delete and close; error events
// with fail, abort and retry; the silent abort; required fields.

#include "KvDataSetFixture.h"

#include <algorithm>

TEST(KvDataSetState, EventsAndNotificationsComeInOrder) {
  KvMemDataSet ds;
  ds.addFieldDef(QStringLiteral("id"), ftInteger);
  ds.addFieldDef(QStringLiteral("name"), ftWideString, 20);
  KvRecorder rec;
  rec.hook(ds);
  KvDataSource src;
  src.setDataSet(&ds);
  KvFunctionDataLink link;
  link.setDataSource(&src);
  rec.hook(link);

  ds.open();
  EXPECT_EQ(rec.take(), (QStringList{"BeforeOpen", "link:ActiveChanged", "AfterOpen", "AfterScroll"}));
  EXPECT_EQ(ds.state(), dsBrowse);
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_TRUE(ds.bof());
  EXPECT_TRUE(ds.eof());

  ds.insert();
  EXPECT_EQ(rec.take(), (QStringList{"link:CheckBrowseMode", "BeforeInsert", "BeforeScroll", "link:EditingChanged",
                                     "OnNewRecord", "link:DataSetChanged", "AfterInsert", "AfterScroll"}));
  EXPECT_EQ(ds.state(), dsInsert);
  EXPECT_FALSE(ds.modified());
  ds.fieldByName("id")->setValue(1);
  ds.fieldByName("NAME")->setAsString(QStringLiteral("Anna"));
  EXPECT_TRUE(ds.modified());
  EXPECT_EQ(rec.take(), (QStringList{"link:RecordChanged(id)", "link:RecordChanged(name)"}));

  ds.post();
  EXPECT_EQ(rec.take(), (QStringList{"link:UpdateData", "link:CheckBrowseMode", "BeforePost", "link:EditingChanged",
                                     "link:DataSetChanged", "AfterPost"}));
  EXPECT_EQ(ds.state(), dsBrowse);
  EXPECT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.updateStatus(), usInserted);

  ds.edit();
  EXPECT_EQ(rec.take(), (QStringList{"link:CheckBrowseMode", "BeforeEdit", "link:EditingChanged",
                                     "link:RecordChanged(nil)", "AfterEdit"}));
  ds.fieldByName("name")->setValue(QStringLiteral("Ola"));
  rec.take();
  ds.cancel();
  EXPECT_EQ(rec.take(), (QStringList{"link:CheckBrowseMode", "BeforeCancel", "link:EditingChanged",
                                     "link:DataSetChanged", "AfterCancel"}));
  EXPECT_EQ(ds.fieldByName("name")->asString(), QStringLiteral("Anna"));

  ds.deleteRecord();
  EXPECT_EQ(rec.take(), (QStringList{"link:CheckBrowseMode", "BeforeDelete", "BeforeScroll", "link:DataSetChanged",
                                     "AfterDelete", "AfterScroll"}));
  EXPECT_TRUE(ds.isEmpty());

  ds.close();
  EXPECT_EQ(rec.take(), (QStringList{"BeforeClose", "link:ActiveChanged", "AfterClose"}));
  EXPECT_EQ(ds.state(), dsInactive);
  EXPECT_TRUE(ds.fields().isEmpty()) << "fields made at open go with the close";
}

TEST(KvDataSetState, EditOfAnEmptyDatasetInsertsAndCheckBrowseModePostsOrCancels) {
  auto ds = kvPeople();
  ds->edit();
  EXPECT_EQ(ds->state(), dsInsert);
  ds->checkBrowseMode();  // nothing changed: cancelled
  EXPECT_EQ(ds->state(), dsBrowse);
  EXPECT_TRUE(ds->isEmpty());
  ds->append();
  ds->fieldByName("id")->setValue(7);
  ds->checkBrowseMode();  // changed: posted
  EXPECT_EQ(ds->recordCount(), 1);
  EXPECT_EQ(ds->fieldByName("id")->asInteger(), 7);
}

TEST(KvDataSetState, WritingOutsideEditAndToReadOnlyFieldsIsRefused) {
  auto ds = kvPeople({{1, "a", bcd("1"), QDate(2000, 1, 1)}});
  EXPECT_THROW(ds->fieldByName("name")->setValue(QStringLiteral("x")), EKvDatabaseError);
  ds->fieldByName("name")->setReadOnly(true);
  ds->edit();
  EXPECT_THROW(ds->fieldByName("name")->setValue(QStringLiteral("x")), EKvDatabaseError);
  EXPECT_THROW(ds->fieldByName("nope"), EKvDatabaseError);
  ds->setReadOnly(true);
  ds->cancel();
  EXPECT_THROW(ds->edit(), EKvDatabaseError);
  EXPECT_THROW(ds->deleteRecord(), EKvDatabaseError);
}

TEST(KvDataSetState, SilentAbortInBeforePostKeepsTheEdit) {
  auto ds = kvPeople({{1, "a", bcd("1"), QDate(2000, 1, 1)}});
  ds->BeforePost = [](KvDataSet*) { kvAbort(); };
  ds->edit();
  ds->fieldByName("name")->setValue(QStringLiteral("b"));
  EXPECT_THROW(ds->post(), EKvAbort);
  EXPECT_EQ(ds->state(), dsEdit);
  EXPECT_EQ(ds->fieldByName("name")->asString(), QStringLiteral("b"));
  ds->cancel();
  EXPECT_EQ(ds->fieldByName("name")->asString(), QStringLiteral("a"));
  // The silent abort is no error: code that catches errors lets it pass.
  bool caughtAsError = false;
  try {
    try {
      kvAbort();
    } catch (const EKvError&) {
      caughtAsError = true;
    }
  } catch (const EKvAbort&) {
  }
  EXPECT_FALSE(caughtAsError);
}

// A write half that refuses a given number of times.
class RefusingHandler : public KvUpdateHandler {
 public:
  int refusals = 0;
  QList<KvRowRequest> requests;
  QVariantList oldNames, newNames;
  QList<int> rows;
  void applyRow(KvDataSet& ds, KvRowRequest r, int row) override {
    requests << r;
    rows << row;
    oldNames << ds.fieldByName("name")->oldValue();
    newNames << ds.fieldByName("name")->value();
    if (refusals > 0) {
      --refusals;
      throw EKvDatabaseError(QStringLiteral("odmowa"));
    }
  }
};

TEST(KvDataSetState, PostAndDeleteErrorsFailAbortOrRetry) {
  auto ds = kvPeople({{1, "a", bcd("1"), QDate(2000, 1, 1)}, {2, "b", bcd("2"), QDate(2000, 1, 2)}});
  RefusingHandler h;
  ds->setUpdateHandler(&h);
  QStringList messages;
  TDataAction answer = daFail;
  ds->OnPostError = [&](KvDataSet*, const std::exception_ptr& e, TDataAction& action) {
    messages << kvErrorMessage(e);
    action = answer;
  };
  ds->OnDeleteError = ds->OnPostError;

  // fail: the error reaches the caller, the edit stays
  h.refusals = 1;
  ds->edit();
  ds->fieldByName("name")->setValue(QStringLiteral("A"));
  EXPECT_THROW(ds->post(), EKvDatabaseError);
  EXPECT_EQ(ds->state(), dsEdit);
  EXPECT_EQ(messages, QStringList{"odmowa"});

  // abort: a silent abort instead
  answer = daAbort;
  h.refusals = 1;
  EXPECT_THROW(ds->post(), EKvAbort);
  EXPECT_EQ(ds->state(), dsEdit);

  // retry: the handler runs again until it passes
  answer = daRetry;
  h.refusals = 2;
  ds->post();
  EXPECT_EQ(ds->state(), dsBrowse);
  EXPECT_EQ(ds->fieldByName("name")->asString(), QStringLiteral("A"));
  EXPECT_EQ(ds->fieldByName("name")->oldValue(), QVariant(QStringLiteral("a")));
  EXPECT_EQ(ds->updateStatus(), usModified);
  EXPECT_EQ(h.oldNames.last(), QVariant(QStringLiteral("a")));
  EXPECT_EQ(h.newNames.last(), QVariant(QStringLiteral("A")));

  // a refused delete leaves the row
  answer = daFail;
  h.refusals = 1;
  EXPECT_THROW(ds->deleteRecord(), EKvDatabaseError);
  EXPECT_EQ(ds->recordCount(), 2);
  ds->deleteRecord();
  EXPECT_EQ(ds->recordCount(), 1);
  EXPECT_EQ(h.requests.last(), KvRowRequest::Delete);

  // deleted rows stay for the write half and can be shown by status
  ds->setFilterChanges(rtDeleted);
  ASSERT_EQ(ds->recordCount(), 1);
  EXPECT_EQ(ds->updateStatus(), usDeleted);
  EXPECT_EQ(ds->fieldByName("name")->oldValue(), QVariant(QStringLiteral("a")));
  ds->setFilterChanges(rtModified | rtInserted | rtUnmodified);
  ds->commitUpdates();
  ds->setFilterChanges(rtDeleted | rtModified | rtInserted | rtUnmodified);
  EXPECT_EQ(ds->recordCount(), 1);
  EXPECT_EQ(ds->updateStatus(), usUnmodified);
}

// The write half is told the store row a change goes to; an insert's row
// exists (hidden) during the call, a refused try leaves no row behind and the
// retry gets the same row. New rows land where sort and filter put them.
TEST(KvDataSetState, WriteHalfGetsTheRowTheChangeIsStoredIn) {
  auto ds = kvPeople({{1, "b", bcd("1"), QDate(2000, 1, 1)}, {2, "d", bcd("2"), QDate(2000, 1, 2)}});
  ds->setIndexFieldNames("name:D");
  RefusingHandler h;
  ds->setUpdateHandler(&h);

  h.refusals = 1;
  ds->append();
  ds->fieldByName("id")->setValue(3);
  ds->fieldByName("name")->setValue(QStringLiteral("c"));
  EXPECT_THROW(ds->post(), EKvDatabaseError);
  ASSERT_EQ(h.rows.size(), 1);
  const int newRow = h.rows.first();
  ASSERT_LT(newRow, ds->store().rowCount());
  EXPECT_EQ(std::count(ds->view().begin(), ds->view().end(), newRow), 0);
  EXPECT_EQ(ds->recordCount(), 2);
  ds->post();
  EXPECT_EQ(h.rows.last(), newRow);
  EXPECT_EQ(ds->activeRow(), newRow);
  EXPECT_EQ(ds->recNo(), 2);  // d, c, b
  EXPECT_EQ(ds->store().value(newRow, ds->fieldByName("name")->storeColumn()), QVariant(QStringLiteral("c")));
  EXPECT_EQ(ds->updateStatus(), usInserted);

  // edit and delete name the current row
  ds->last();
  const int last = ds->activeRow();
  ds->edit();
  ds->fieldByName("name")->setValue(QStringLiteral("e"));
  ds->post();
  EXPECT_EQ(h.rows.last(), last);
  EXPECT_EQ(ds->recNo(), 1);
  ds->deleteRecord();
  EXPECT_EQ(h.rows.last(), last);
  EXPECT_EQ(ds->fieldValues("name"), QVariant(QStringLiteral("d")));

  // a plain insert goes before the current row, an append after the last;
  // a row the filter hides is stored but not shown
  ds->setIndexFieldNames({});
  ds->setFilter("name <> 'x'");
  ds->setFiltered(true);
  ds->first();
  ds->next();
  ds->insertRecord({4, "a"});
  EXPECT_EQ(ds->recNo(), 2);
  ds->appendRecord({5, "z"});
  EXPECT_EQ(ds->recNo(), ds->recordCount());
  const int before = ds->recordCount();
  ds->appendRecord({6, "x"});
  EXPECT_EQ(ds->recordCount(), before);
  ds->setFiltered(false);
  EXPECT_EQ(ds->recordCount(), before + 1);

  // a refused insert's row does not outlive the rows it was made among
  h.refusals = 1;
  ds->append();
  EXPECT_THROW(ds->post(), EKvDatabaseError);
  ds->cancel();
  ds->close();
  ds->open();
  ds->appendRecord({7, "q"});
  EXPECT_LT(h.rows.last(), ds->store().rowCount());
  EXPECT_EQ(ds->activeRow(), h.rows.last());
  EXPECT_EQ(ds->fieldValues("id"), QVariant(7));
}

TEST(KvDataSetState, RequiredFieldsAreCheckedAtPostUnlessSwitchedOff) {
  auto ds = kvPeople();
  ds->fieldByName("name")->setRequired(true);
  ds->fieldByName("name")->setDisplayLabel(QStringLiteral("Nazwisko"));
  KvDataSource src;
  src.setDataSet(ds.get());
  KvFunctionDataLink link;
  link.setDataSource(&src);
  QStringList focused;
  link.OnFocusControl = [&](KvField* f) { focused << f->fieldName(); };
  ds->append();
  ds->fieldByName("id")->setValue(1);
  try {
    ds->post();
    FAIL() << "posted without a required value";
  } catch (const EKvDatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Pole 'Nazwisko' musi mieć wartość"));
  }
  EXPECT_EQ(focused, QStringList{"name"});
  EXPECT_EQ(ds->state(), dsInsert);
  ds->setCheckRequired(false);
  ds->post();
  EXPECT_EQ(ds->recordCount(), 1);
}

TEST(KvDataSetState, ValidateRefusesAndKeepsTheOldValueThenChangeFollows) {
  auto ds = kvPeople({{1, "a", bcd("1"), QDate(2000, 1, 1)}});
  KvField* name = ds->fieldByName("name");
  QStringList seen;
  name->OnValidate = [&](KvField* f) {
    seen << QStringLiteral("validate:") + f->asString();
    if (f->asString() == QLatin1String("zle")) throw EKvDatabaseError(QStringLiteral("zła wartość"));
  };
  name->OnChange = [&](KvField* f) { seen << QStringLiteral("change:") + f->asString(); };
  ds->edit();
  EXPECT_THROW(name->setValue(QStringLiteral("zle")), EKvDatabaseError);
  EXPECT_EQ(name->asString(), QStringLiteral("a"));
  name->setValue(QStringLiteral("ok"));
  EXPECT_EQ(seen, (QStringList{"validate:zle", "validate:ok", "change:ok"}));
}

TEST(KvDataSetState, NewRecordGetsValuesFromOnNewRecord) {
  auto ds = kvPeople();
  ds->OnNewRecord = [](KvDataSet* d) { d->fieldByName("amount")->setValue(bcd("10.50")); };
  ds->append();
  EXPECT_FALSE(ds->modified()) << "values set by OnNewRecord do not count as a change";
  ds->fieldByName("id")->setValue(3);
  ds->post();
  EXPECT_EQ(ds->fieldByName("amount")->asBCD().toString(), QStringLiteral("10.50"));
}

TEST(KvDataSetState, EmptyStringsCanBeStoredAsNull) {
  auto ds = kvPeople({{1, "a", bcd("1"), kvNull()}});
  ds->edit();
  ds->fieldByName("name")->setAsString(QString());
  EXPECT_FALSE(ds->fieldByName("name")->isNull());
  ds->setEmptyStringsAsNull(true);
  ds->fieldByName("name")->setAsString(QString());
  EXPECT_TRUE(ds->fieldByName("name")->isNull());
  ds->post();
}

// Reading rows by number (as a grid does) while a record is inserted,
// appended or edited: the record being inserted reads its own row, the
// edited record its new values, and every other row what it holds.
TEST(KvDataSetState, RowsReadByNumberKeepTheirValuesWhileARecordIsEdited) {
  struct Case {
    const char* name;
    void (KvDataSet::*start)();
    QStringList shown;  // the view's rows by name while editing
  };
  const Case cases[] = {{"insert", &KvDataSet::insert, {"Anna", "Bogdan", "Cezary"}},
                        {"append", &KvDataSet::append, {"Anna", "Bogdan", "Cezary"}},
                        {"edit", &KvDataSet::edit, {"Anna", "Nowy", "Cezary"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = kvPeople({{1, "Anna", bcd("1"), kvNull()}, {2, "Bogdan", bcd("2"), kvNull()}, {3, "Cezary", bcd("3"), kvNull()}});
    ds->next();  // Bogdan
    (ds.get()->*c.start)();
    KvField* name = ds->fieldByName("name");
    name->setAsString(QStringLiteral("Nowy"));
    QStringList values, texts;
    for (int row : ds->view()) {
      values << ds->rowValue(row, name).toString();
      texts << ds->rowText(row, name, true);
    }
    EXPECT_EQ(values, c.shown);
    EXPECT_EQ(texts, c.shown);
    const int inserting = ds->insertingRow();
    if (ds->state() == dsInsert) {
      ASSERT_GE(inserting, 0);
      EXPECT_EQ(ds->rowValue(inserting, name).toString(), QStringLiteral("Nowy"));
      EXPECT_EQ(ds->rowText(inserting, name, true), QStringLiteral("Nowy"));
      EXPECT_TRUE(ds->rowValue(inserting, ds->fieldByName("id")).isNull());
    }
    EXPECT_EQ(name->asString(), QStringLiteral("Nowy"));  // the fields read the edited record
    ds->cancel();
  }
}
