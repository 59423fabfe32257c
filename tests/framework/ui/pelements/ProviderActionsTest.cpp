/*
 * Tests when the dataset actions are enabled and what they do to their provider, first against a
 * fake and then through real buttons on an in-memory provider. The rule tests create an action
 * through GetActionClass(), attach the fake with SetProvider(), call Update() or Execute(), and
 * read the enabled state or the calls that the fake logged. The last test walks one dataset
 * through edit, post, insert, cancel and delete, with UpdateActions() between the steps so that
 * the next button has its current state before it is clicked.
 */
#include "PageElementsSupport.h"

#include "../../core/providers/ProviderTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "platform/widgets/buttons/KvButton.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Provider states the rules read, set by each case.
class KvFakeOps : public QObject, public IKvActionProvider {
 public:
  // The defaults describe an open dataset with rows, standing between first and last, with all
  // rights and no changes. A case therefore sets only the flags it is about.
  bool active = true, empty = false, bof = false, eof = false, canModify = true, canInsert = true, canUpdate = true,
       canDelete = true, dsModified = false, canRefresh = true, modified = false, pending = false, detailEdit = false,
       detailModified = false, detailPending = false, cached = false;
  State state = State::Browse;
  // Null means that the provider is not a detail of another one.
  KvFakeOps* master = nullptr;
  // Logs the working calls in order; the state queries leave no trace, so an empty list means that
  // nothing was attempted.
  QStringList done;

  bool IsActive() override { return active; }
  bool IsEmpty() override { return empty; }
  State GetState() override { return state; }
  bool Bof() override { return bof; }
  bool Eof() override { return eof; }
  bool CanModify() override { return canModify; }
  bool CanInsert() override { return canInsert; }
  bool CanUpdate() override { return canUpdate; }
  bool CanDelete() override { return canDelete; }
  bool DataSetModified() override { return dsModified; }
  bool DataSetCanRefresh() override { return canRefresh; }
  bool IsModified() override { return modified; }
  bool UpdatesPending() override { return pending; }
  bool DetailDatasetsInEditModes() override { return detailEdit; }
  bool DetailDatasetsModified() override { return detailModified; }
  bool DetailDatasetsUpdatesPending() override { return detailPending; }
  bool CachedUpdates() override { return cached; }
  QString DefinitionName() override { return "FAKTURY"; }
  IKvActionProvider* Master() override { return master; }
  void Insert() override { done << "Insert"; }
  void Append() override { done << "Append"; }
  void Edit() override { done << "Edit"; }
  void Delete() override {
    // Logged before the throw, so a test can see that the delete was attempted although it failed.
    done << "Delete";
    throw EKvError("odmowa");
  }
  void Post() override { done << "Post"; }
  void Cancel() override { done << "Cancel"; }
  void ApplyUpdates() override { done << "ApplyUpdates"; }
  void CancelUpdates() override { done << "CancelUpdates"; }
  void First() override { done << "First"; }
  void Prior() override { done << "Prior"; }
  void Next() override { done << "Next"; }
  void Last() override { done << "Last"; }
  void Refresh() override { done << "Refresh"; }
  void RefreshRecord() override { done << "RefreshRecord"; }
  void DuplicateRow() override { done << "DuplicateRow"; }
  bool UndoLastChange(bool) override {
    done << "Undo";
    return true;
  }
  void Rebuild() override { done << "Rebuild"; }
};

// Builds a fresh action with neither owner nor second argument, so the unique_ptr has to delete
// it. Update() evaluates the rules against the fake; without that call isEnabled() would not
// reflect the flags just set.
bool enabledFor(TKvActionType type, KvFakeOps& ops) {
  std::unique_ptr<TKvProviderAction> a(GetActionClass(type)(nullptr, nullptr));
  a->SetProvider(&ops);
  a->Update();
  return a->isEnabled();
}

TEST(ProviderActionRulesTest, StatesEnableAsTheTableSays) {
  using S = IKvActionProvider::State;
  struct Case {
    const char* what;
    std::function<void(KvFakeOps&)> set;
    TKvActionType type;
    bool enabled;
  };
  // Several rows differ in one flag to pin down a rule. Pending updates block atRefresh only when
  // updates are cached. For atPostApplyUpdates it is the reverse: pending updates enable it when
  // cached, and without caching they do not, though an open edit does.
  const Case cases[] = {
      {"browse insert", [](KvFakeOps&) {}, atInsert, true},
      {"insert while inserting", [](KvFakeOps& o) { o.state = S::Insert; }, atInsert, true},
      {"insert while editing", [](KvFakeOps& o) { o.state = S::Edit; }, atAppend, false},
      {"insert without right", [](KvFakeOps& o) { o.canInsert = false; }, atInsert, false},
      {"edit on empty", [](KvFakeOps& o) { o.empty = true; }, atEdit, false},
      {"edit in browse", [](KvFakeOps&) {}, atEdit, true},
      {"delete while editing", [](KvFakeOps& o) { o.state = S::Edit; }, atDelete, false},
      {"post in browse", [](KvFakeOps&) {}, atPost, false},
      {"post while editing", [](KvFakeOps& o) { o.state = S::Edit; }, atPost, true},
      {"post with detail editing", [](KvFakeOps& o) { o.detailEdit = true; }, atPost, true},
      {"post inactive", [](KvFakeOps& o) { o.active = false; o.state = S::Edit; }, atPost, false},
      {"first at bof", [](KvFakeOps& o) { o.bof = true; }, atFirst, false},
      {"next at eof", [](KvFakeOps& o) { o.eof = true; }, atNext, false},
      {"next with modified", [](KvFakeOps& o) { o.modified = true; }, atNext, false},
      {"prior in browse", [](KvFakeOps&) {}, atPrior, true},
      {"refresh cached pending", [](KvFakeOps& o) { o.cached = true; o.pending = true; }, atRefresh, false},
      {"refresh plain pending", [](KvFakeOps& o) { o.pending = true; }, atRefresh, true},
      {"rebuild cannot refresh", [](KvFakeOps& o) { o.canRefresh = false; }, atRebuild, false},
      {"undo pending", [](KvFakeOps& o) { o.pending = true; }, atUndo, true},
      {"undo nothing", [](KvFakeOps&) {}, atUndo, false},
      {"cancel modified", [](KvFakeOps& o) { o.dsModified = true; }, atCancel, true},
      {"cancel browse", [](KvFakeOps&) {}, atCancel, false},
      {"isnotempty empty", [](KvFakeOps& o) { o.empty = true; }, atIsNotEmpty, false},
      {"postapply plain editing", [](KvFakeOps& o) { o.state = S::Edit; }, atPostApplyUpdates, true},
      {"postapply cached pending", [](KvFakeOps& o) { o.cached = true; o.pending = true; }, atPostApplyUpdates, true},
      {"postapply plain pending", [](KvFakeOps& o) { o.pending = true; }, atPostApplyUpdates, false},
      {"applyupdates detail pending", [](KvFakeOps& o) { o.detailPending = true; }, atApplyUpdates, true},
      {"cancelupdates detail modified", [](KvFakeOps& o) { o.detailModified = true; }, atCancelUpdates, true},
      {"refreshrecord detail editing", [](KvFakeOps& o) { o.detailEdit = true; }, atRefreshRecord, false},
      {"post and close editing", [](KvFakeOps& o) { o.state = S::Insert; }, atPostAndFormClose, true},
  };
  for (const Case& c : cases) {
    // A new fake for each case, so no flag carries over from the row before.
    KvFakeOps ops;
    c.set(ops);
    EXPECT_EQ(enabledFor(c.type, ops), c.enabled) << c.what;
  }
}

// The detail itself stays unchanged throughout; only its master varies. The master is put back
// before the next condition is tried, so each refusal has a single cause: editing, modified or
// empty.
TEST(ProviderActionRulesTest, DuplicateRowFollowsTheMaster) {
  KvFakeOps master, detail;
  detail.master = &master;
  EXPECT_TRUE(enabledFor(atDuplicateRow, detail));
  master.state = IKvActionProvider::State::Edit;
  EXPECT_FALSE(enabledFor(atDuplicateRow, detail));
  master.state = IKvActionProvider::State::Browse;
  master.modified = true;
  EXPECT_FALSE(enabledFor(atDuplicateRow, detail));
  master.modified = false;
  master.empty = true;
  EXPECT_FALSE(enabledFor(atDuplicateRow, detail));
}

TEST(ProviderActionRulesTest, WorkAndItsErrors) {
  KvFakeOps ops;
  ops.state = IKvActionProvider::State::Browse;
  std::unique_ptr<TKvProviderAction> del(GetActionClass(atDelete)(nullptr, nullptr));
  del->SetProvider(&ops);
  // The fake's Delete() throws, and the action answers with Cancel() and still reports success, so
  // the log reads Delete, Cancel.
  EXPECT_TRUE(del->Execute());  // the refusal is dropped after a cancel
  EXPECT_EQ(ops.done, QStringList({"Delete", "Cancel"}));
  ops.done.clear();
  ops.pending = true;
  std::unique_ptr<TKvProviderAction> apply(GetActionClass(atApplyUpdates)(nullptr, nullptr));
  apply->SetProvider(&ops);
  // Pending updates alone are not enough: without caching, Execute() returns false and
  // ApplyUpdates() is never reached. With cached set, the same action goes through.
  EXPECT_FALSE(apply->Execute());  // not cached: the plain error is dropped
  EXPECT_TRUE(ops.done.isEmpty());
  ops.cached = true;
  EXPECT_TRUE(apply->Execute());
  EXPECT_EQ(ops.done, QStringList({"ApplyUpdates"}));
}

TEST(ProviderActionRulesTest, FormCloseCancelsAnEditThenCloses) {
  KvElementsTestForm form;
  form.show();
  KvFakeOps ops;
  ops.state = IKvActionProvider::State::Edit;
  auto* close = static_cast<TKvProviderAction*>(GetActionClass(atFormClose)(nullptr, nullptr));
  // The action was created without an owner, so joining this list is what ties it to the form it
  // has to close.
  form.actions->AddAction(close);
  close->SetProvider(&ops);
  EXPECT_TRUE(close->Execute());
  // The first run only cancels the open edit and leaves the form visible; closing takes a second
  // run.
  EXPECT_EQ(ops.done, QStringList({"Cancel"}));
  EXPECT_TRUE(form.isVisible());
  // The fake's Cancel() only logs and does not change the state, so the test moves it to Browse by
  // hand.
  ops.state = IKvActionProvider::State::Browse;
  EXPECT_TRUE(close->Execute());
  EXPECT_FALSE(form.isVisible());
}

TEST(ProviderActionsOnProviderTest, ButtonsWorkOnAProvider) {
  KvRegisterElementsTestClasses();
  KvMemProvider provider("KLIENCI");
  TKvUITestPage page;
  page.SetName("Klienci");
  auto* row = new TKvUIButtonRow();
  page.AddElement(row);
  // Adds a button to the row and sets its type and dataset, both of which composing needs.
  auto add = [&](const char* name, TKvActionType type) {
    auto* b = new TKvUIActionButton();
    row->AddElement(b);
    b->SetName(name);
    b->SetActionType(type);
    b->SetDataset("KLIENCI");
    return b;
  };
  auto* ins = add("Nowy", atInsert);
  auto* edit = add("Edytuj", atEdit);
  auto* post = add("Zapisz", atPost);
  auto* cancel = add("Anuluj", atCancel);
  auto* del = add("Usun", atDelete);
  auto* refresh = add("Odswiez", atRefresh);
  KvElementsTestForm form("Klienci");
  page.Compose(form.layout->root());
  // The actions exist only after Compose(), so the provider is attached here and not in the helper
  // above.
  for (TKvUIActionButton* b : {ins, edit, post, cancel, del, refresh})
    qobject_cast<TKvProviderAction*>(b->Action())->SetProvider(&provider);
  form.show();
  QApplication::processEvents();
  form.actions->UpdateActions();
  KvDataSet* ds = provider.DataSet();
  // The starting row count, so the later checks do not depend on how many rows the provider comes
  // with.
  const int rows = ds->recordCount();
  EXPECT_TRUE(ins->Button()->isEnabled());
  EXPECT_FALSE(post->Button()->isEnabled());
  QTest::mouseClick(edit->Button(), Qt::LeftButton);
  EXPECT_EQ(ds->state(), dsEdit);
  // The click changed the dataset but not yet the buttons. After this call post is enabled and
  // insert, which is refused while editing, is disabled.
  form.actions->UpdateActions();
  EXPECT_TRUE(post->Button()->isEnabled());
  EXPECT_FALSE(ins->Button()->isEnabled());
  // Changes a field while the dataset is in edit mode, so that post has something to write and the
  // value can be checked afterwards.
  ds->fieldByName("A")->setValue("zmienione");
  QTest::mouseClick(post->Button(), Qt::LeftButton);
  EXPECT_EQ(ds->state(), dsBrowse);
  EXPECT_EQ(ds->fieldByName("A")->asString(), "zmienione");
  form.actions->UpdateActions();
  QTest::mouseClick(ins->Button(), Qt::LeftButton);
  EXPECT_EQ(ds->state(), dsInsert);
  form.actions->UpdateActions();
  QTest::mouseClick(cancel->Button(), Qt::LeftButton);
  EXPECT_EQ(ds->state(), dsBrowse);
  // Cancelling drops the row that was being inserted, so the count is back at its start.
  EXPECT_EQ(ds->recordCount(), rows);
  // Delete is refused outside browsing, so its button must be refreshed after the cancel before it
  // can take the click.
  form.actions->UpdateActions();
  QTest::mouseClick(del->Button(), Qt::LeftButton);
  EXPECT_EQ(ds->recordCount(), rows - 1);
}

}  // namespace
