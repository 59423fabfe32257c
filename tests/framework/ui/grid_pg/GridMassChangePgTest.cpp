// Mass change of the selected rows of a grid on the test server: which rows
// the dialog offers and in what state (the user's permission, the page
// script's consent, neither), the pre-filled values, the row handlers, the
// colours the user sees, and what OK does with and without the page
// script's procedure. A real user is logged in with granted permissions.

#include "GridPgSupport.h"
#include "KvSessionTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/session/TKvDaneLogowania.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/grid/TKvGridViewMassChangeForm.h"
#include "framework/ui/grid/TKvMassChange.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvModalWait.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScripting.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "support/KvTestConnectionFactory.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Opens the mass-change dialog for real and plays its user from inside the modal wait. A test
// composes a view with massView, marks rows with select, stores its checks and clicks in user and
// then calls MassChange. The wait hook leads to answer, which finds the dialog, runs user and
// cancels if the dialog is still open, so MassChange returns and the test can check the script
// calls and the table. The user callback must therefore be set before MassChange. Page-script
// routines are plain lambdas that receive the script's arguments and may change them.
class GridMassChangePg : public GridViewPg {
 protected:
  void SetUp() override {
    GridViewPg::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KvRegisterEditorClasses();
    // A user who may change the names of many goods at once.
    session = std::make_unique<KvSessionFixture>(QStringLiteral("kavrin_test"));
    const int client = session->addClient();
    const QString login = KvSessionFixture::uniqueName(QStringLiteral("MC"));
    const int userId = session->addUser(login, QStringLiteral("x"));
    // The permission covers nazwa alone. The tests rely on cena having none and on grupa being
    // opened only by the script routine below.
    session->grantPermission(userId, QStringLiteral("Towary.nazwa.mass_change"));
    const QString defName = KvSessionFixture::uniqueName(QStringLiteral("DEF_"));
    KvConnectionManager::instance().definitions().add(kvSessionDef(defName, QStringLiteral("kavrin_test")));
    TKvDaneLogowania d;
    d.NazwaUzytkownika = login;
    d.Haslo = QStringLiteral("x");
    d.ConnectionDefName = defName;
    d.Klient = client;
    ASSERT_TRUE(CurrentUser()->Zaloguj(d));
    CurrentUser()->RefreshPermissions();
    kvInstallTestConnectionFactory();
    // The hook captures this fixture, so it must not outlive it; the earlier hook is kept for
    // TearDown.
    previousHook = kvSetModalWaitHook([this](const std::function<bool()>& done, QWidget*) { answer(done); });
    // The page script lets the group be changed.
    form->script.routines.insert(QStringLiteral("TowaryGridView_OnMassChangeEditing"), [](QVariantList& args) {
      auto* f = qobject_cast<TKvCustomField*>(args.value(0).value<QObject*>());
      if (f && f->Name() == QStringLiteral("grupa")) args[1] = true;
    });
  }
  // The hook goes back first because it points into this fixture. The views are dropped while the
  // user's connection still exists, and the session and the base class follow once the user is
  // logged out.
  void TearDown() override {
    kvSetModalWaitHook(previousHook);
    views.clear();
    CurrentUser()->ReleaseConnection();
    CurrentUser()->SetCzyZalogowany(false);
    CurrentUser()->SetUzytkownikID(0);
    session.reset();
    GridViewPg::TearDown();
  }

  // The dialog is up: the user's part runs, then Cancel unless it answered.
  void answer(const std::function<bool()>& done) {
    TKvGridViewMassChangeForm* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TKvGridViewMassChangeForm*>(w); f && f->isVisible()) dialog = f;
    // A wait entered without a visible mass-change dialog skips the user's part and only processes
    // events below.
    if (dialog) {
      ++shown;
      caption = dialog->windowTitle();
      // Pending layout and paint events are handled first, so that user sees the dialog in its
      // finished state.
      QApplication::processEvents();
      // A failed ASSERT inside user leaves only that callback; the Cancel below still closes the
      // dialog and the test does not hang.
      if (user) user(*dialog);
      if (!done()) dialog->CancelButton()->click();
    }
    // Closing may need more events, so they are processed until the wait is over, for at most five
    // seconds.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QApplication::processEvents();
  }

  // A grid view of the goods with mass change on and the given fields marked.
  TKvUIGridView* massView(const QStringList& marked, const QStringList& unmarked = {}) {
    // Marked and unmarked names both become view fields and differ only in their mass-changing
    // flag. A name unknown to the data source is added as well, which is how a test can ask for a
    // field that gets no row.
    TKvUIGridView* v = compose(QStringLiteral("Towary"), [&](TKvUIGridView* view) {
      view->OptionsData()->SetMassChanging(true);
      for (const QString& name : marked + unmarked) {
        auto* vf = qobject_cast<TKvGridViewField*>(view->Fields()->Add());
        vf->SetName(name);
        vf->SetFieldName(name);
        vf->SetMassChanging(marked.contains(name));
      }
    });
    showForm();
    return v;
  }
  // Gives null when the field has no row in the dialog, so callers that use the result directly
  // must ask for a marked field that exists.
  static TKvMassChange* row(TKvGridViewMassChangeForm& f, const QString& field) {
    for (int i = 0; i < f.MassChanges()->Count(); ++i)
      if (f.MassChanges()->GetItem(i)->Field()->Name() == field) return f.MassChanges()->GetItem(i);
    return nullptr;
  }
  // Takes zero-based rows, at least one, because the first gets the focus. The selection is made
  // again after the focus has moved, so it holds even if focusing a cell alters it. With the goods
  // in id order, rows 1 and 3 are ids 2 and 4.
  void select(TKvUIGridView* v, const QList<int>& rows) {
    KvGridTableView* rt = v->RuntimeView();
    rt->clearSelection();
    for (int r : rows) rt->selectRow(r, true);
    rt->setFocusedCell(rows.first(), 0);
    for (int r : rows) rt->selectRow(r, true);
  }
  // The prefix ends in "Changes", so the consent calls, named OnMassChangeEditing, are not
  // counted.
  QStringList massChangeCalls() const {
    QStringList out;
    for (const QString& c : form->script.calls)
      if (c.startsWith(QStringLiteral("TowaryGridView_OnMassChanges"))) out << c;
    return out;
  }

  std::unique_ptr<KvSessionFixture> session;
  KvModalWaitHook previousHook;
  // Runs while the dialog is open; when empty, the dialog is simply cancelled.
  std::function<void(TKvGridViewMassChangeForm&)> user;
  // Dialogs shown since the test began. Checks inside user prove nothing if no dialog opened, so
  // the tests compare this count as well.
  int shown = 0;
  QString caption;
};

TEST_F(GridMassChangePg, EachMarkedFieldGetsARowEditableByPermissionOrScript) {
  def->Fields()->Items(3)->SetRequired(true);  // grupa
  TKvUIGridView* v = massView({"nazwa", "cena", "grupa", "brak"}, {"id"});
  select(v, {1, 3, 5});
  struct Row {
    const char* field;
    bool editable, clearable;
  };
  // Rows expected in the dialog. The unmarked id is absent, and clearing needs a field that is
  // both editable and not required.
  const Row expected[] = {
      {"nazwa", true, true},   // the user's permission
      {"cena", false, false},  // neither
      {"grupa", true, false},  // the script's consent; required, so never cleared
  };
  user = [&](TKvGridViewMassChangeForm& f) {
    // "brak" names no field of the data source: no row.
    ASSERT_EQ(f.MassChanges()->Count(), 3);
    for (const Row& e : expected) {
      TKvMassChange* r = row(f, QString::fromLatin1(e.field));
      ASSERT_NE(r, nullptr) << e.field;
      EXPECT_EQ(r->ReadOnly(), !e.editable) << e.field;
      EXPECT_EQ(r->Edit()->isEnabled(), e.editable) << e.field;
      EXPECT_EQ(r->CheckBox()->Checked(), e.editable) << e.field;
      EXPECT_EQ(r->CheckBox()->Properties()->ReadOnly(), !e.editable) << e.field;
      EXPECT_EQ(r->ClearButton()->isEnabled(), e.clearable) << e.field;
      EXPECT_FALSE(r->Changed()) << e.field;
      // What the user sees: the editable colour or the locked one.
      QWidget* control = r->Edit()->Control();
      const QImage shot = f.grab().toImage();
      // The sample point lies 4 pixels in from the editor's right edge at half its height,
      // converted to dialog coordinates because the picture shows the whole dialog.
      const QPoint at = control->mapTo(&f, QPoint(control->width() - 4, control->height() / 2));
      EXPECT_EQ(shot.pixelColor(at), e.editable ? QColor(248, 238, 180) : QColor(240, 244, 248)) << e.field;
    }
    // The labels are the fields' display labels.
    EXPECT_EQ(f.FieldsGroup()->count(), 3);
    EXPECT_EQ(f.SaveButton()->text(), QStringLiteral("Dokonaj zmian"));
    EXPECT_EQ(f.CancelButton()->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(f.SaveButton()->size(), QSize(77, 25));
    EXPECT_EQ(f.CancelButton()->size(), QSize(57, 25));
  };
  // Returns only after the dialog has closed, so the checks in user have already run when the next
  // line is reached.
  v->MassChange();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, QStringLiteral("Grupowa zmiana [zaznaczonych : 3]"));
  // The script was asked once per row with the field; Cancel calls nothing more.
  int asked = 0;
  for (const QString& c : form->script.calls)
    if (c.startsWith(QStringLiteral("TowaryGridView_OnMassChangeEditing("))) ++asked;
  // One call each for nazwa, cena and grupa: the script is asked even where the permission already
  // allows the change, and not for "brak".
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(massChangeCalls().isEmpty());
}

// An editor is pre-filled only when the selected rows agree. For rows 1 and 3 grupa is "parzyste"
// in both, while the names differ and nazwa stays empty. A single row agrees with itself, so row 4
// fills both editors.
TEST_F(GridMassChangePg, EditorsStartWithTheValueAllSelectedRowsShare) {
  TKvUIGridView* v = massView({"nazwa", "grupa"});
  const struct {
    QList<int> rows;
    QVariant grupa, nazwa;
  } cases[] = {
      {{1, 3}, QStringLiteral("parzyste"), QVariant()},     // ids 2 and 4
      {{0, 1}, QVariant(), QVariant()},                     // odd and even
      {{4}, QStringLiteral("nieparzyste"), QStringLiteral("towar 05")},
  };
  for (const auto& c : cases) {
    select(v, c.rows);
    user = [&](TKvGridViewMassChangeForm& f) {
      // Compared as text, so an unset value and an empty one both match the expected QVariant().
      EXPECT_EQ(row(f, "grupa")->Edit()->EditValue().toString(), c.grupa.toString());
      EXPECT_EQ(row(f, "nazwa")->Edit()->EditValue().toString(), c.nazwa.toString());
      // Pre-filling must not count as a change, or OK would hand over values the user never
      // touched.
      EXPECT_FALSE(row(f, "grupa")->Changed());
      EXPECT_FALSE(row(f, "nazwa")->Changed());
    };
    v->MassChange();
  }
  EXPECT_EQ(shown, 3);
}

// Walks one row through its states: typed, locked, opened again and cleared. The point to keep is
// the difference between an unassigned value, which means no change, and Null, which is a change
// that empties the field.
TEST_F(GridMassChangePg, TheRowHandlersRecordTypingClearingAndToggling) {
  TKvUIGridView* v = massView({"nazwa", "cena"});
  select(v, {0, 1});
  user = [&](TKvGridViewMassChangeForm& f) {
    TKvMassChange* nazwa = row(f, "nazwa");
    // The editor's control may contain the line edit or be one itself, so both are tried.
    auto* line = nazwa->Edit()->Control()->findChild<QLineEdit*>();
    if (!line) line = qobject_cast<QLineEdit*>(nazwa->Edit()->Control());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("nowa"));
    // The typed text is committed explicitly before Tab leaves the editor, so the checks do not
    // depend on the focus change alone.
    nazwa->Edit()->CommitPendingInput();
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_TRUE(nazwa->Changed());
    EXPECT_EQ(nazwa->Value().toString(), QStringLiteral("nowa"));
    // Unchecking locks the editor and forgets the value.
    nazwa->CheckBox()->SetChecked(false);
    EXPECT_FALSE(nazwa->Edit()->isEnabled());
    EXPECT_FALSE(nazwa->ClearButton()->isEnabled());
    EXPECT_FALSE(nazwa->Changed());
    // Unassigned, not Null: the typed "nowa" is gone and nothing is left to write.
    EXPECT_TRUE(kvIsUnassigned(nazwa->Value()));
    // Checking again opens it, still unchanged.
    nazwa->CheckBox()->SetChecked(true);
    EXPECT_TRUE(nazwa->Edit()->isEnabled());
    EXPECT_TRUE(nazwa->ClearButton()->isEnabled());
    EXPECT_FALSE(nazwa->Changed());
    // Clearing is a change to Null.
    nazwa->ClearButton()->click();
    EXPECT_TRUE(nazwa->Changed());
    EXPECT_TRUE(kvIsNull(nazwa->Value()));
    // A locked row's button does nothing.
    TKvMassChange* cena = row(f, "cena");
    // The row is locked because cena has neither permission nor script consent. Qt ignores click()
    // on a disabled button, so no change may be recorded.
    cena->ClearButton()->click();
    EXPECT_FALSE(cena->Changed());
  };
  v->MassChange();
  EXPECT_EQ(shown, 1);
}

// The dialog only collects the values; the routine standing in for the page's procedure writes
// them. Rows 1, 2 and 3 are ids 2, 3 and 4, which the final query expects in that order.
TEST_F(GridMassChangePg, OkHandsTheChangesToThePageScriptWhichWritesTheRows) {
  TKvUIGridView* v = massView({"nazwa", "grupa"});
  select(v, {1, 2, 3});
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnMassChanges"), [&](QVariantList& args) {
    // The page's procedure: every changed value into every selected row.
    auto* view = qobject_cast<TKvUIGridView*>(args.value(0).value<QObject*>());
    auto* changes = qobject_cast<TKvMassChanges*>(args.value(1).value<QObject*>());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(changes, nullptr);
    // The rows are addressed by their keys, not by their positions in the grid, so the update can
    // name each record by its id.
    for (const QVariant& key : view->GetSelectedKeyList())
      for (int i = 0; i < changes->Count(); ++i) {
        TKvMassChange* c = changes->GetItem(i);
        // Without this the untouched nazwa row would overwrite the names too; the last check of
        // the test counts all 20 as unchanged.
        if (!c->Changed()) continue;
        // All four texts are filled in by one arg call, so a percent sign inside a value is not
        // taken for another placeholder.
        admin->execSQL(QStringLiteral("UPDATE public.%1 SET %2 = '%3' WHERE id = %4")
                           .arg(table, c->Field()->Name(), c->Value().toString(), key.toString()));
      }
  });
  user = [&](TKvGridViewMassChangeForm& f) {
    row(f, "grupa")->Edit()->SetEditValue(QStringLiteral("zmienione"));
    f.SaveButton()->click();
  };
  v->MassChange();
  ASSERT_EQ(massChangeCalls().size(), 1);
  EXPECT_EQ(massChangeCalls().first(), QStringLiteral("TowaryGridView_OnMassChanges(Towary,)"));
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM %1 WHERE grupa = 'zmienione'")),
            QStringLiteral("2,3,4"));
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE nazwa LIKE 'towar %'")).toInt(), 20);
}

TEST_F(GridMassChangePg, WithoutMarkedFieldsOnlyTheButtonsShowAndOkStillCallsTheScript) {
  TKvUIGridView* v = massView({}, {"nazwa"});
  select(v, {0});
  // Starts at -1 so that a script that was never called differs from one that received an empty
  // list.
  int count = -1;
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnMassChanges"), [&](QVariantList& args) {
    count = qobject_cast<TKvMassChanges*>(args.value(1).value<QObject*>())->Count();
  });
  user = [&](TKvGridViewMassChangeForm& f) {
    EXPECT_EQ(f.FieldsGroup()->count(), 0);
    EXPECT_TRUE(f.SaveButton()->isVisible());
    EXPECT_TRUE(f.CancelButton()->isVisible());
    f.SaveButton()->click();
  };
  v->MassChange();
  EXPECT_EQ(count, 0);
}

TEST_F(GridMassChangePg, OkWithoutTheProcedureChangesNothingAndSaysSo) {
  TKvUIGridView* v = massView({"nazwa"});
  select(v, {0, 1});
  user = [&](TKvGridViewMassChangeForm& f) {
    row(f, "nazwa")->Edit()->SetEditValue(QStringLiteral("inna"));
    f.SaveButton()->click();
  };
  try {
    v->MassChange();
    // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
    FAIL() << "no error";
  } catch (const EKvError& e) {
    EXPECT_STREQ(e.what(), "Sprawdzić poprawność działania");
  }
  // The typed value never reaches the table, since no procedure exists to write it.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE nazwa = 'inna'")).toInt(), 0);
  // The provider was refreshed and shows its rows again.
  EXPECT_FALSE(v->CurrentProvider()->DataSet()->controlsDisabled());
  EXPECT_EQ(v->RuntimeView()->controller()->dataRowCount(), 20);
}

TEST_F(GridMassChangePg, TheOptionOffRefusesAndNoRowOpensNothing) {
  TKvUIGridView* v = massView({"nazwa"});
  // massView switched the option on, so it is turned off here; the refusal must come before any
  // dialog opens, which the count of 0 confirms.
  v->OptionsData()->SetMassChanging(false);
  try {
    v->MassChange();
    FAIL() << "no error";
  } catch (const EKvException& e) {
    EXPECT_STREQ(e.what(), "Włącz opcję OptionsData.MassChanging");
  }
  EXPECT_EQ(shown, 0);
  // No data row selected: nothing at all.
  v->OptionsData()->SetMassChanging(true);
  // The rows are deleted past the provider, so it has to be refreshed before the grid knows that
  // it is empty.
  admin->execSQL(QStringLiteral("DELETE FROM public.%1").arg(table));
  v->CurrentProvider()->Refresh();
  v->RuntimeView()->clearSelection();
  EXPECT_NO_THROW(v->MassChange());
  EXPECT_EQ(shown, 0);
}


TEST_F(GridMassChangePg, ScriptsCallTheViewAndReadTheChangesThroughPublishedProperties) {
  // The script below names the view and mass-change classes, so they are registered before it is
  // compiled.
  KvScripting::install();
  KvRegisterUIClasses();
  TKvUIGridView* v = massView({"nazwa", "grupa"});
  select(v, {1, 2});
  KvScriptEngine e;
  e.setParent(&KvGlobalScriptEngine::engine());
  // Run and Apply share the variable Log. Run blocks in V.MassChange while OK calls Apply in the
  // same engine; Apply writes a line per row into Log, and Run reads it once the dialog has
  // closed.
  e.setText(QStringLiteral(
      "var Log: string;\n"
      "function Run(V: TKvUIGridView): Variant;\n"
      "var A: Variant;\n"
      "begin\n"
      "  V.BeginLocate; V.EndLocate;\n"
      "  V.GetSelectedKeyValues(A);\n"
      "  V.MassChange;\n"
      "  Result := VarToStr(A[0]) + ',' + VarToStr(A[1]) + '|' + Log;\n"
      "end;\n"
      "procedure Apply(V: TKvUIGridView; M: TKvMassChanges);\n"
      "var i: Integer; C: TKvMassChange;\n"
      "begin\n"
      "  for i := 0 to M.Count - 1 do begin\n"
      "    C := TKvMassChange(M.Items[i]);\n"
      "    Log := Log + C.Field.Name + ':' + BoolToStr(C.Changed, True) + ':' + BoolToStr(C.ReadOnly, True) + ':' + VarToStr(C.Value) + ';';\n"
      "  end;\n"
      "end;\n"
      "begin end."));
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString() << " " << e.errorPos().toStdString();
  // The page's procedure is the script's Apply.
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnMassChanges"), [&](QVariantList& args) {
    // Apply gets its own copy of the list, so the caller's arguments stay as they were.
    QVariantList a = args;
    e.callFunction(QStringLiteral("Apply"), a);
  });
  user = [&](TKvGridViewMassChangeForm& f) {
    row(f, "grupa")->Edit()->SetEditValue(QStringLiteral("nowa"));
    f.SaveButton()->click();
  };
  const QVariant result = e.callFunction(QStringLiteral("Run"), QVariantList{QVariant::fromValue<QObject*>(v)});
  EXPECT_EQ(shown, 1);
  // Rows 1 and 2 give the keys 2 and 3. Each entry reads name, Changed, ReadOnly and value: nazwa
  // was left alone, so its value is empty, while grupa carries "nowa". Neither is read-only, one
  // by permission and the other by the script's consent.
  EXPECT_EQ(result.toString(), QStringLiteral("2,3|nazwa:False:False:;grupa:True:False:nowa;"));
}

}  // namespace
