// Edit views on the test server: validation (required values, the page
// script's say, first failure or all), push buttons and their actions,
// Lock/Unlock, caption looks, the update lock, recently used entries per
// view and the keys of a memo.

#include "EditViewPgFixture.h"

#include "framework/core/routines/KvUtils.h"
#include "framework/ui/actions/TKvAction.h"
#include "platform/widgets/editors/KvEditDataBinding.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace {

using EditViewBehaviourPg = EditViewPgFixture;

// Quotes the label "Nazwa" that defaultColumns() gives the column, not the column name "nazwa", so
// label and message must change together.
const QString kRequired = QStringLiteral("Wpisz wymaganą wartość do pola Nazwa");

// The page script has a validation routine for the field, yet the required check has to fail first
// and alone. The second half types a value and saves, which shows that only the missing value held
// the row back.
TEST_F(EditViewBehaviourPg, ARequiredEmptyValueIsRefusedBeforeAnyScript) {
  makeView()->SetCanValidate(true);
  // Listing the name is enough for the routine to count as present; it needs no body, since a call
  // would still be recorded in script.calls.
  form->script.defined << QStringLiteral("evKontrahent_nazwa_OnValidate");
  compose();
  provider->Edit();
  // Composing and Edit() may already have run validations, so only calls made from the emptying of
  // the field onwards are counted.
  form->script.calls.clear();
  // An empty text makes type() select everything and press Delete, so the field is emptied the way
  // a user would do it.
  type(QStringLiteral("nazwa"), QString());
  EXPECT_FALSE(view->ValidateEditors(false));
  EXPECT_EQ(editor("nazwa")->ValidationError(), kRequired);
  ASSERT_NE(editor("nazwa")->ErrorMark(), nullptr);
  EXPECT_TRUE(editor("nazwa")->ErrorMark()->isVisible());
  // Compared by prefix, because a recorded call carries its arguments in parentheses after the
  // name.
  for (const QString& c : form->script.calls) EXPECT_FALSE(c.startsWith("evKontrahent_nazwa_OnValidate")) << c.toStdString();
  // F2 asks the editors first: the row stays as it was on the server.
  QTest::keyClick(line("nazwa"), Qt::Key_F2);
  // Still dsEdit: the refused save must leave the user in the same edit, so that the value can be
  // corrected below.
  EXPECT_EQ(provider->State(), dsEdit);
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Alfa"));
  // Drops whatever the refused save showed, so that TearDown, which prints the shown texts after a
  // failure, lists only later ones.
  ui.scripted().clear();
  // A value typed in: valid again, the mark goes.
  type(QStringLiteral("nazwa"), QStringLiteral("Delta"));
  EXPECT_TRUE(view->ValidateEditors(false));
  EXPECT_TRUE(editor("nazwa")->ValidationError().isEmpty());
  EXPECT_FALSE(editor("nazwa")->ErrorMark()->isVisible());
  QTest::keyClick(line("nazwa"), Qt::Key_F2);
  // Read with a separate query, so this proves that F2 now wrote the row, not just that the editor
  // shows the new text.
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Delta"));
}

TEST_F(EditViewBehaviourPg, EditingMarksRequiredEmptyEditorsAndLeavingItClearsTheMarks) {
  // The view checks every editor on each change of the record being edited:
  // a new record's required value shows as missing once another value is
  // typed, and a record left (here cancelled) keeps no mark of an edit that
  // is gone.
  makeView({"id", "nazwa", "miasto"})->SetCanValidate(true);
  compose();
  provider->Insert();
  type(QStringLiteral("miasto"), QStringLiteral("Opole"));
  // Typing alone leaves the text in the editor. Posting it changes the record, and that change
  // sets off the check of the other editors.
  editor("miasto")->PostEditValue();  // as leaving the editor does
  EXPECT_EQ(provider->DataSet()->fieldByName("miasto")->asString(), QStringLiteral("Opole"));
  // No ValidateEditors() call comes before this: the error on "nazwa" stems from the change to
  // "miasto" alone.
  EXPECT_EQ(editor("nazwa")->ValidationError(), kRequired);
  ASSERT_NE(editor("nazwa")->ErrorMark(), nullptr);
  EXPECT_TRUE(editor("nazwa")->ErrorMark()->isVisible());
  EXPECT_TRUE(editor("miasto")->ValidationError().isEmpty());  // not required
  EXPECT_TRUE(editor("id")->ValidationError().isEmpty());      // required, but read-only
  provider->Cancel();
  // Cancelling the insert returns to the first row, whose "Alfa" fills the editor again, so the
  // error and its mark no longer apply.
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
  EXPECT_TRUE(editor("nazwa")->ValidationError().isEmpty());
  EXPECT_FALSE(editor("nazwa")->ErrorMark()->isVisible());
  EXPECT_TRUE(line("nazwa")->toolTip().isEmpty());
}

TEST_F(EditViewBehaviourPg, TheScriptReplacesTheValueAndSetsItsError) {
  makeView()->SetCanValidate(true);
  // The arguments come by reference: a[0] is the editor, a[1] the value, a[2] the error text and
  // a[3] the error flag. What the routine leaves in a[1] to a[3] is what the view takes over.
  form->script.routines[QStringLiteral("evKontrahent_miasto_OnValidate")] = [](QVariantList& a) {
    a[1] = QStringLiteral("WARSZAWA");
    a[2] = QStringLiteral("Nieznane miasto");
    a[3] = true;
  };
  compose();
  provider->Edit();
  type(QStringLiteral("miasto"), QStringLiteral("x"));
  EXPECT_FALSE(view->ValidateEditors(false));
  // The routine gets the typed "x", an empty error text and false. The list is searched, not
  // compared whole, because changes of the record can run further validations.
  EXPECT_TRUE(form->script.calls.contains(QStringLiteral("evKontrahent_miasto_OnValidate(TcxDBTextEdit,x,,false)")))
      << form->script.calls.join(' ').toStdString();
  // The replaced value reaches the editor even though the same call reports an error.
  EXPECT_EQ(line("miasto")->text(), QStringLiteral("WARSZAWA"));
  EXPECT_EQ(editor("miasto")->ValidationError(), QStringLiteral("Nieznane miasto"));
  provider->Cancel();
}

// Two fields fail at once: "nazwa" by the required check and "miasto" by its script. As "nazwa"
// comes first in the view, the number of script calls tells whether validation went on past it.
TEST_F(EditViewBehaviourPg, TheFirstFailureStopsUnlessAllAreAsked) {
  makeView()->SetCanValidate(true);
  int scriptCalls = 0;
  form->script.routines[QStringLiteral("evKontrahent_miasto_OnValidate")] = [&](QVariantList& a) {
    ++scriptCalls;
    a[2] = QStringLiteral("zle");
    a[3] = true;
  };
  compose();
  provider->Edit();
  type(QStringLiteral("nazwa"), QString());
  // (The provider's own notices validate every editor meanwhile.)
  scriptCalls = 0;
  // With false, validation ends at "nazwa", so the routine of "miasto" is not reached and the
  // counter stays 0.
  EXPECT_FALSE(view->ValidateEditors(false));
  EXPECT_EQ(scriptCalls, 0);
  // With true it goes on after the first failure: one script call, and each of the two editors
  // holds its own error.
  EXPECT_FALSE(view->ValidateEditors(true));
  EXPECT_EQ(scriptCalls, 1);
  EXPECT_EQ(editor("nazwa")->ValidationError(), kRequired);
  EXPECT_EQ(editor("miasto")->ValidationError(), QStringLiteral("zle"));
  provider->Cancel();
}

// One pass for each reason not to validate: first validation is on but "nazwa" is read-only, then
// "nazwa" can be edited but the view has validation switched off.
TEST_F(EditViewBehaviourPg, ReadOnlyItemsAndViewsWithoutValidationRefuseNothing) {
  for (bool canValidate : {true, false}) {
    makeView()->SetCanValidate(canValidate);
    viewField(QStringLiteral("nazwa"))->SetReadOnly(canValidate);  // read-only item, or no validation at all
    form = std::make_unique<KvEditViewPageForm>();
    compose();
    provider->Edit();
    // Set through the data set instead of type(), because in the first pass the editor is
    // read-only and takes no keys.
    provider->DataSet()->fieldByName(QStringLiteral("nazwa"))->setValue(QString());
    // Asks for all editors, so a failure in a later field cannot hide; the message prints each
    // editor's error to show which one refused.
    EXPECT_TRUE(view->ValidateEditors(true))
        << canValidate << " " << editor("id")->ValidationError().toStdString() << "|"
        << editor("nazwa")->ValidationError().toStdString() << "|" << editor("miasto")->ValidationError().toStdString()
        << "|" << editor("uwagi")->ValidationError().toStdString();
    EXPECT_TRUE(editor("nazwa")->ValidationError().isEmpty());
    EXPECT_TRUE(form->script.calls.filter(QStringLiteral("evKontrahent_nazwa_OnValidate")).isEmpty());
    provider->Cancel();
    // Each pass builds its own view, form and provider. The provider pointer is stale from here
    // until the next compose() sets it again.
    view.reset();
    form.reset();
    KvFreeProviderFactory();
  }
}

TEST_F(EditViewBehaviourPg, PushButtonsRunActionsOfThePage) {
  makeView();
  TKvEditButtons* buttons = viewField(QStringLiteral("miasto"))->Buttons();
  const KvView::TcxEditButtonKind kinds[] = {KvView::bkGlyph, KvView::bkText, KvView::bkEllipsis};
  // The order of adding fixes the indexes used below: 0 is the glyph button, 1 the text button and
  // 2 the ellipsis.
  for (KvView::TcxEditButtonKind k : kinds) {
    TKvEditButton* b = buttons->Add();
    b->SetKind(k);
    b->SetCaption(k == KvView::bkText ? QStringLiteral("Wybierz") : QString());
    b->SetHint(QStringLiteral("podpowiedź"));
  }
  // Changed before compose(), so the push button has to take over the state when it is created.
  buttons->Items(2)->SetEnabled(false);
  compose();
  const QList<QPushButton*> pushed = item(QStringLiteral("miasto"))->PushButtons();
  ASSERT_EQ(pushed.size(), 3);
  for (QPushButton* b : pushed) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_GE(b->width(), 21);
  }
  EXPECT_EQ(pushed[0]->width(), pushed[0]->height());  // the glyph button is square
  EXPECT_EQ(pushed[0]->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(pushed[1]->text(), QStringLiteral("Wybierz"));
  EXPECT_FALSE(pushed[2]->isEnabled());
  // The buttons sit right of the editor, on its row.
  const QRect edit(editor("miasto")->mapTo(form.get(), QPoint(0, 0)), editor("miasto")->size());
  const QPoint at = pushed[1]->mapTo(form.get(), QPoint(0, 0));
  EXPECT_GE(at.x(), edit.right());
  // The middles may differ by less than one editor height. With an editor 21 high at y = 100, its
  // middle is 110 and the button's must lie from 90 to 130.
  EXPECT_LT(qAbs(at.y() + pushed[1]->height() / 2 - edit.center().y()), edit.height());
  // One action per button in the page's action list.
  ASSERT_EQ(form->actions->Count(), 3);
  EXPECT_EQ(form->actions->Action(1)->Caption(), QStringLiteral("Wybierz"));
  EXPECT_EQ(form->actions->Action(1)->Hint(), QStringLiteral("podpowiedź"));
  // The tag is the button's index, the same 1 that the routine receives as its last argument on
  // the click.
  EXPECT_EQ(form->actions->Action(1)->property("Tag").toInt(), 1);
  QTest::mouseClick(pushed[1], Qt::LeftButton);
  // The whole list is compared, so the click made exactly one call and composing the view made
  // none.
  EXPECT_EQ(form->script.calls, QStringList{QStringLiteral("evKontrahent_miasto_OnButtonExecute(TKvAction,1)")});
}

// On a form that is no page there is no action list. The button then calls OnButtonClick with
// itself and its index, instead of OnButtonExecute with an action.
TEST_F(EditViewBehaviourPg, WithoutAPageAButtonCallsItsClickRoutine) {
  makeView();
  viewField(QStringLiteral("miasto"))->Buttons()->Add()->SetKind(KvView::bkEllipsis);
  plainForm = std::make_unique<KvEditViewPlainForm>();
  // Both arguments are needed: the layout group takes the items, and the window is the one to
  // show, since compose() would otherwise use the page form.
  compose(plainForm->layout->root(), plainForm.get());
  EXPECT_EQ(provider, nullptr);  // no page: nothing bound
  const QList<QPushButton*> pushed = item(QStringLiteral("miasto"))->PushButtons();
  ASSERT_EQ(pushed.size(), 1);
  QTest::mouseClick(pushed[0], Qt::LeftButton);
  EXPECT_EQ(plainForm->script.calls, QStringList{QStringLiteral("evKontrahent_miasto_OnButtonClick(QPushButton,0)")});
}

TEST_F(EditViewBehaviourPg, LockUnbindsTheEditorsAndUnlockBindsThemAgain) {
  makeView();
  compose();
  view->Lock();
  EXPECT_FALSE(view->Group()->isEnabled());
  EXPECT_EQ(editor("nazwa")->DataBinding()->DataSource(), nullptr);
  // Moving while locked shows two things: the unbound editor does not follow, and after Unlock()
  // it shows the row current by then, "Beta", not "Alfa" from before the lock.
  provider->Next();
  EXPECT_EQ(line("nazwa")->text(), QString());  // unbound: shows nothing
  view->Unlock();
  EXPECT_TRUE(view->Group()->isEnabled());
  EXPECT_EQ(editor("nazwa")->DataBinding()->DataSource(), provider->DataSource());
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Beta"));
}

TEST_F(EditViewBehaviourPg, CaptionLooksFollowEditingRequiredAndBold) {
  makeView();
  viewField(QStringLiteral("miasto"))->SetBoldCaption(true);
  compose();
  // Returns the look object of the field's layout item, which is compared with the looks the form
  // holds for plain, bold and red captions.
  auto look = [&](const char* f) { return item(QString::fromLatin1(f))->EditorItem()->look(); };
  EXPECT_EQ(look("nazwa"), form->plain);
  EXPECT_EQ(look("miasto"), form->bold);
  provider->Edit();
  EXPECT_EQ(look("nazwa"), form->red);   // required and editable
  EXPECT_EQ(look("id"), form->plain);    // required but read-only
  // The bold caption is set on the field and "miasto" is not required, so editing does not change
  // its look.
  EXPECT_EQ(look("miasto"), form->bold);
  provider->Cancel();
  EXPECT_EQ(look("nazwa"), form->plain);
}

// Both passes change a caption after composing, so only a refresh can bring it to the form. An
// unforced refresh has to leave the old text and a forced one has to show the new.
TEST_F(EditViewBehaviourPg, UpdateLockAndReadOnlyViewRefreshOnlyWhenForced) {
  for (bool readOnly : {false, true}) {
    makeView()->SetReadOnly(readOnly);
    form = std::make_unique<KvEditViewPageForm>();
    compose();
    TKvEditViewFieldCaptionOptions* caption = viewField(QStringLiteral("miasto"))->LayoutOptions()->CaptionOptions();
    caption->SetText(QStringLiteral("Siedziba"));
    if (readOnly) {
      view->Refresh(false);
      // The shown caption is the column's label with a colon added: "Miasto" gives "Miasto:", and
      // later "Siedziba" gives "Siedziba:".
      EXPECT_EQ(item("miasto")->EditorItem()->caption(), QStringLiteral("Miasto:"));
      view->Refresh(true);
    } else {
      view->BeginUpdate();
      view->Refresh(false);
      EXPECT_EQ(item("miasto")->EditorItem()->caption(), QStringLiteral("Miasto:"));
      view->EndUpdate();  // the last one refreshes with force
    }
    EXPECT_EQ(item("miasto")->EditorItem()->caption(), QStringLiteral("Siedziba:")) << readOnly;
    view.reset();
    form.reset();
    KvFreeProviderFactory();
  }
}

TEST_F(EditViewBehaviourPg, AnItemWithoutViewWarns) {
  TKvEditViewItem lone;
  // An item created on its own has no view to refresh from, so the call ends in one message
  // telling the user to reset the page.
  lone.Refresh(nullptr, false);
  EXPECT_EQ(ui.scripted().texts(),
            QStringList{QStringLiteral(
                "Aby zapewnić poprawne działanie strony zrestartuj stronę do ustawień domyślnych [Ctrl+F6]")});
  ui.scripted().clear();
}

TEST_F(EditViewBehaviourPg, RecentEntriesAreKeptPerViewGuid) {
  QList<Column> columns = defaultColumns();
  columns[2].editProperties = "TcxMRUEditProperties";
  define(columns);
  // A comma, quotation marks and Polish letters: the stored list must keep each entry whole,
  // without splitting or altering it.
  const QStringList entries = {QStringLiteral("Kraków"), QStringLiteral("Nowy Sącz, Zachód"),
                               QStringLiteral("Łódź \"Bałuty\"")};
  makeView();
  // Read now because the view is destroyed before its stored entries are looked up.
  const QString guid = view->GetGUID();
  compose();
  ASSERT_TRUE(editor("miasto")->inherits("TcxDBMRUEdit"));
  EXPECT_TRUE(editor("miasto")->Properties()->property("LookupItems").toStringList().isEmpty());
  // Changes the list in the editor's properties only; it reaches the settings when the form and
  // the view are torn down.
  editor("miasto")->Properties()->setProperty("LookupItems", entries);
  // The page goes: its form first, then its element copy.
  form.reset();
  view.reset();
  KvFreeProviderFactory();
  QStringList stored;
  // Stored under the view's GUID with the field name as the value name, so the same field in two
  // views has two separate lists.
  LoadStringsFromRegistry(QStringLiteral("EditViews\\") + guid, QStringLiteral("miasto"), stored);
  EXPECT_EQ(stored, entries);
  for (bool sameGuid : {true, false}) {
    form = std::make_unique<KvEditViewPageForm>();
    makeView();
    // Set before compose(), as the entries have to be in place once the editor exists. Without it
    // the view keeps its own GUID and finds an empty list.
    if (sameGuid) view->SetGUID(guid);
    compose();
    EXPECT_EQ(editor("miasto")->Properties()->property("LookupItems").toStringList(),
              sameGuid ? entries : QStringList());
    form.reset();
    view.reset();
    KvFreeProviderFactory();
  }
}

TEST_F(EditViewBehaviourPg, EnterInAMemoIsANewLine) {
  QList<Column> columns = defaultColumns();
  columns[3].editProperties = "TcxMemoProperties";
  define(columns);
  // The memo stands between two line editors, so an Enter that moved on to the next editor would
  // show as a change of focus.
  makeView({"nazwa", "uwagi", "miasto"});
  compose();
  provider->Edit();
  auto* memo = qobject_cast<QPlainTextEdit*>(editor("uwagi")->Control());
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(editor("uwagi")->Properties()->ImmediatePost());
  memo->setFocus();
  // The text already holds "stały"; from its end, Enter and "druga" give exactly two lines.
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "druga");
  EXPECT_EQ(QApplication::focusWidget(), memo);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("stały\ndruga"));
  // SetFocus goes to the first editable editor.
  line("miasto")->setFocus();
  // The focus is put on "miasto" first, so that finding it on "nazwa" afterwards is the work of
  // SetFocus().
  view->SetFocus();
  EXPECT_EQ(QApplication::focusWidget(), line("nazwa"));
  provider->Cancel();
}

}  // namespace
