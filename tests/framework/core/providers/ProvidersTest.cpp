// The provider base headless: observers recorded, rows made in memory.

#include "ProviderTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/session/TKvCustomEvent.h"

#include <gtest/gtest.h>

namespace {

// Declaration order matters. The log comes before the observers that point to it, and the provider
// comes last so that it is destroyed first: its destructor still calls Unlink on listed observers,
// which write to the log.
struct ProviderBase : ::testing::Test {
  QStringList log;
  KvRecordingObserver a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
  std::unique_ptr<KvMemProvider> p = std::make_unique<KvMemProvider>();
};

TEST_F(ProviderBase, FanOutFollowsListOrderAndListsAnObserverOnce) {
  EXPECT_EQ(p->AddObserver(&b), 0);
  EXPECT_EQ(p->AddObserver(&a), 0);
  // Adding b again returns 0 like a first add but keeps its old place, so the list stays b, a.
  EXPECT_EQ(p->AddObserver(&b), 0);
  EXPECT_EQ(p->AddObserver(nullptr), 0);
  EXPECT_EQ(p->ObserversCount(), 2);
  p->BeginUpdate();
  p->UpdateItems(true);
  p->EndUpdate();
  p->RefreshExternalData();
  // The result is 1 although two observers are called, so it is not a count of them.
  EXPECT_EQ(p->NotifyObservers(ntLink), 1);
  EXPECT_EQ(log, QStringList({"b.BeginUpdate", "a.BeginUpdate", "b.UpdateItems(true)", "a.UpdateItems(true)",
                              "b.EndUpdate", "a.EndUpdate", "b.RefreshExternalData", "a.RefreshExternalData",
                              "b.Link", "a.Link"}));
  EXPECT_EQ(p->RemoveObserver(&b), 0);
  // Removing an observer that is no longer listed also returns 0 and leaves a in place.
  EXPECT_EQ(p->RemoveObserver(&b), 0);
  EXPECT_EQ(p->ObserversCount(), 1);
  KvMemProvider empty;
  EXPECT_EQ(empty.RemoveObserver(&a), 0);  // nothing listed: nothing happens
  EXPECT_FALSE(empty.HasObservers());
}

TEST_F(ProviderBase, LocateEndsOnEveryObserverAlsoWhenItFails) {
  p->AddObserver(&a);
  p->AddObserver(&b);
  // The bracket goes observer by observer: both get BeginLocate before the search and both get
  // EndLocate after it.
  EXPECT_TRUE(p->Locate("ID", 2));
  EXPECT_EQ(p->DataSet()->fieldByName("A")->asString(), "dwa");
  EXPECT_EQ(log, QStringList({"a.BeginLocate", "b.BeginLocate", "a.EndLocate", "b.EndLocate"}));
  log.clear();
  // No field is called NIE_MA, so the search itself throws. The log must still match the
  // successful case, otherwise observers would stay stuck in locate mode.
  EXPECT_THROW(p->Locate("NIE_MA", 2), EKvError);
  EXPECT_EQ(log, QStringList({"a.BeginLocate", "b.BeginLocate", "a.EndLocate", "b.EndLocate"}));
}

TEST_F(ProviderBase, LockErrorIsSwallowedAndEndsTheFanOut) {
  p->AddObserver(&a);
  p->AddObserver(&b);
  p->AddObserver(&c);
  // The middle observer fails, so the log can show both that a was reached before it and that c
  // was not reached after it.
  b.failLock = true;
  EXPECT_NO_THROW(p->Lock());
  EXPECT_EQ(log, QStringList({"a.Lock", "b.Lock"}));
  log.clear();
  // Unlock goes to the whole list, including c, which never received Lock. An observer must
  // therefore cope with an Unlock that has no matching Lock.
  EXPECT_NO_THROW(p->Unlock());
  EXPECT_EQ(log, QStringList({"a.Unlock", "b.Unlock", "c.Unlock"}));
  // Other fan-outs let the error through.
  b.failBeginLocate = true;
  log.clear();
  // Same layout as the failing Lock: the fan-out ends at b, but here the exception reaches the
  // caller.
  EXPECT_THROW(p->BeginLocate(), std::runtime_error);
  EXPECT_EQ(log, QStringList({"a.BeginLocate", "b.BeginLocate"}));
}

TEST_F(ProviderBase, ValidationRaisesAtTheFirstInvalidObserverUnlessSwitchedOff) {
  p->AddObserver(&a);
  p->AddObserver(&b);
  p->AddObserver(&c);
  b.valid = false;
  // Both cases have b invalid. With raising on, a and b are asked and the exception stops the
  // round before c; with it off, all three are asked and the call returns 1 in spite of b.
  struct Case {
    bool raise;
    QStringList asked;
    bool throws;
  } cases[] = {
      {true, {"a.ValidateEditors(false)", "b.ValidateEditors(false)"}, true},
      {false, {"a.ValidateEditors(false)", "b.ValidateEditors(false)", "c.ValidateEditors(false)"}, false},
  };
  for (const Case& k : cases) {
    log.clear();
    p->SetRaiseExceptionOnValidationErrors(k.raise);
    if (k.throws) {
      try {
        p->NotifyObservers(ntValidateEditors);
        // A non-fatal failure is used so that the log comparison below and the second case still
        // run.
        ADD_FAILURE() << "no validation error";
      } catch (const EKvValidationException& e) {
        EXPECT_EQ(e.message(), "Błąd walidacji");
      }
    } else {
      EXPECT_EQ(p->NotifyObservers(ntValidateEditors), 1);
    }
    EXPECT_EQ(log, k.asked);
  }
  EXPECT_TRUE(KvMemProvider().RaiseExceptionOnValidationErrors());  // on by default
}

TEST_F(ProviderBase, DestructionUnlinksEveryObserverFirst) {
  p->AddObserver(&a);
  p->AddObserver(&b);
  KvDataSource* ds = p->DataSource();
  EXPECT_EQ(ds, p->DataSource());  // made once
  EXPECT_EQ(ds->dataSet(), p->DataSet());
  // Destroys the provider while the observers are still alive. The pointer in ds must not be used
  // after this line.
  p.reset();
  EXPECT_EQ(log, QStringList({"a.Unlink", "b.Unlink"}));
}

TEST_F(ProviderBase, FilterExpressionJoinsTheNonEmptyFiltersAndChangesReapply) {
  TKvDBProviderFilters* f = p->Filters();
  EXPECT_EQ(f->GetFilterExpression(), "");
  TKvDBProviderFilter* x = f->Add();
  EXPECT_EQ(x->Name(), "");  // the caller names it
  x->SetName("X");
  // Taken after the filter was added and named, so only the SetFilter calls below count.
  const int before = p->applied;
  x->SetFilter("a = 1");
  // An empty filter stays in the collection but adds no "()" to the expression. Its text was
  // already empty, so it causes no reapply: 1 for "a = 1", 0 here and 1 for "b = 2" give before +
  // 2.
  f->Add()->SetFilter("");
  f->Add()->SetFilter("b = 2");
  EXPECT_EQ(f->GetFilterExpression(), "(a = 1) and (b = 2)");
  EXPECT_EQ(p->applied, before + 2);  // the empty text did not change
  // Setting the same text again is no change and must not reapply, which would cost a needless
  // reload in a real provider.
  x->SetFilter("a = 1");
  EXPECT_EQ(p->applied, before + 2);
  // The filter was named "X", so the lookup ignores letter case; an unknown name gives null, not
  // an exception.
  EXPECT_EQ(f->FindByName("x"), x);
  EXPECT_EQ(f->FindByName("y"), nullptr);
}

// The rules show in the cases: the first mention of a field wins together with its direction,
// names are compared without regard to case, ascending is the default and is dropped, blanks and
// empty parts vanish, and the direction letter becomes upper case. So "F2:D;f2:A;F1" gives
// "F2:D;F1", because f2 repeats F2 and its A is ignored.
TEST(ProviderSort, SortedFieldsNormalised) {
  struct Case {
    const char* text;
    const char* index;
  } cases[] = {
      {"", ""},
      {"b;a;b", "b;a"},
      {"F1:A; F2:D", "F1;F2:D"},
      {"F2:D;f2:A;F1", "F2:D;F1"},
      {" x ; ; y:d ", "x;y:D"},
  };
  for (const Case& k : cases) EXPECT_EQ(KvNormalizeSortedFields(k.text), k.index) << k.text;
}

TEST(ProviderSort, EmptySortFallsBackToTheDefinitionThenToTheKeys) {
  KvMemProvider p;
  auto def = std::make_unique<TKvDataSet>();
  p.SetDefinition(def.get());
  // Neither the provider nor the definition names a sort yet, so the key field is used.
  EXPECT_EQ(p.SortIndex(), "ID");
  def->SetIndexFieldNames("B;A;B");
  // The definition's text is normalised as well: the second B is dropped.
  EXPECT_EQ(p.SortIndex(), "B;A");
  const int before = p.applied;
  // The provider's own sort takes precedence over the definition's and reapplies once; repeating
  // the same text below does not.
  p.SetSortedFields("A:D");
  EXPECT_EQ(p.applied, before + 1);
  EXPECT_EQ(p.SortIndex(), "A:D");
  p.SetSortedFields("A:D");
  EXPECT_EQ(p.applied, before + 1);
}

TEST(ProviderValues, FieldsValuesAsNullValueOrList) {
  KvMemProvider p;
  // The shape of the result depends on the number of names: none gives null, one gives the bare
  // value, and several give a list in the order asked. Callers must not expect a list for a single
  // field.
  EXPECT_TRUE(p.GetFieldsValues("").isNull());
  EXPECT_EQ(p.GetFieldsValues("A"), QVariant("jeden"));
  EXPECT_EQ(p.GetFieldsValues("A;B").toList(), (QVariantList{"jeden", 10}));
  EXPECT_EQ(p.GetKeyFieldNames(), "ID");
  // The key is the single field ID, so its value comes back bare, here 1 from the first row.
  EXPECT_EQ(p.GetKeyFieldsValues(), QVariant(1));
  EXPECT_FALSE(p.CallFunction("X", {}).isValid());  // no script: unassigned
}

TEST(ProviderAbstract, LeftOutOperationsNameThemselves) {
  KvMemProvider p;
  struct Case {
    // The operation name expected in the message. LocateEx appears twice because it has two
    // overloads, which report the same name.
    const char* op;
    std::function<void()> call;
  } cases[] = {
      {"ApplyUpdates", [&] { p.ApplyUpdates(); }},
      {"CancelUpdates", [&] { p.CancelUpdates(); }},
      {"DeleteEx", [&] { p.DeleteEx("ID", {1}); }},
      {"DisableControls", [&] { p.DisableControls(); }},
      {"Disconnect", [&] { p.Disconnect(); }},
      {"DuplicateRow", [&] { p.DuplicateRow(); }},
      {"EnableControls", [&] { p.EnableControls(); }},
      {"FetchAll", [&] { p.FetchAll(); }},
      {"IsLinked", [&] { p.IsLinked(); }},
      {"LocateEx", [&] { p.LocateEx("ID = 1", 0); }},
      {"LocateEx", [&] { p.LocateEx("ID", QVariant(1), 0); }},
      {"Rebuild", [&] { p.Rebuild(); }},
      {"RefreshRecord", [&] { p.RefreshRecord(); }},
      {"RefreshRecordEx", [&] { p.RefreshRecordEx("ID", {1}); }},
      {"RefreshUnknownRecord", [&] { p.RefreshUnknownRecord({1}, true, true); }},
      {"UpdatesPending", [&] { p.UpdatesPending(); }},
  };
  for (const Case& k : cases) {
    try {
      k.call();
      ADD_FAILURE() << k.op << " did not raise";
    } catch (const EKvException& e) {
      // The dot and the closing bracket pin the whole name: ".RefreshRecord]" cannot match a
      // message that ends in ".RefreshRecordEx]".
      EXPECT_TRUE(e.message().contains(QStringLiteral(".") + k.op + QStringLiteral("]"))) << e.message().toStdString();
    }
  }
}

TEST(ProviderBaseOps, EditCancelsOnErrorAndPostChecksBrowseMode) {
  KvMemProvider p;
  // Makes the edit fail before it starts. The provider must pass the error on, yet leave the
  // dataset in browse state with its controls enabled, or bound controls would stay frozen.
  p.DataSet()->BeforeEdit = [](KvDataSet*) { throw EKvError("nie wolno"); };
  EXPECT_THROW(p.Edit(), EKvError);
  EXPECT_EQ(p.State(), dsBrowse);
  EXPECT_FALSE(p.DataSet()->controlsDisabled());
  // The hook must go before the second Edit, which is meant to succeed.
  p.DataSet()->BeforeEdit = nullptr;
  p.Edit();
  p.DataSet()->fieldByName("A")->setValue("zmiana");
  p.Post();
  EXPECT_EQ(p.State(), dsBrowse);
  EXPECT_EQ(p.DataSet()->fieldByName("A")->asString(), "zmiana");
  EXPECT_FALSE(p.IsEmpty());
  EXPECT_TRUE(p.CanInsert());
  EXPECT_FALSE(p.UndoLastChange(true));
}

TEST(ProviderRelation, DefinitionsMustAgree) {
  struct Case {
    const char* option;
    // Flips one option on the detail's definition only, so the two definitions differ in just that
    // option and the message can name it.
    std::function<void(TKvDataSet*)> set;
  } cases[] = {
      {"Cacheable", [](TKvDataSet* d) { d->SetCacheable(!d->Cacheable()); }},
      {"CachedUpdates", [](TKvDataSet* d) { d->SetCachedUpdates(!d->CachedUpdates()); }},
      {"UseSchemaAdapter", [](TKvDataSet* d) { d->SetUseSchemaAdapter(!d->UseSchemaAdapter()); }},
  };
  for (const Case& k : cases) {
    // Providers and definitions are made anew in each pass, so a difference set by one case cannot
    // trigger the error of the next.
    KvMemProvider master("M"), detail("D");
    auto md = std::make_unique<TKvDataSet>(), dd = std::make_unique<TKvDataSet>();
    md->SetName("Mistrz");
    dd->SetName("Uczen");
    master.SetDefinition(md.get());
    detail.SetDefinition(dd.get());
    k.set(dd.get());
    try {
      detail.AddRelation(&master);
      ADD_FAILURE() << k.option;
    } catch (const EKvException& e) {
      // The order is detail first: Uczen belongs to D and Mistrz to M, although the text before
      // the bracket reads M-D.
      EXPECT_EQ(e.message(), QStringLiteral("Nieprawidłowe (różne) ustawnienia %1 w relacji M-D [Uczen-Mistrz]").arg(k.option));
    }
    EXPECT_EQ(detail.MasterProvider(), nullptr);  // a refused relation leaves no master
  }
  KvMemProvider detail("D");
  try {
    // A missing master has its own message and is reported although this detail has no definition
    // set.
    detail.AddRelation(nullptr);
    ADD_FAILURE();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono nadrzędnego providera");
  }
}

TEST(ProviderEvents, AlertsOfOtherObjectsAndErrorsAreIgnored) {
  KvMemProvider p;
  auto def = std::make_unique<TKvDataSet>();
  // The definition lists one event. The first alert carries the same name in upper case and the
  // second a name that is not listed; neither may let an exception out of HandleEvent, since an
  // alert arrives without a caller who could deal with it.
  def->Events()->Add()->SetName("towary");
  p.SetDefinition(def.get());
  // Ours, but the base has no refresh of a record: swallowed.
  EXPECT_NO_THROW(p.HandleEvent(TKvCustomEvent("TOWARY:1:0:1:U:ID:2")));
  EXPECT_NO_THROW(p.HandleEvent(TKvCustomEvent("inne:1:0:1:R::")));
}

}  // namespace
