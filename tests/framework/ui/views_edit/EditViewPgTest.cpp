// Edit views composed on a page form over real providers on the test server:
// what the user sees (values, captions, geometry), editing through the
// keyboard down to the server row, the compose errors, and the read-only
// and automatic-edit switches.

#include "EditViewPgFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

using EditViewPg = EditViewPgFixture;

// The chain runs provider, view, editor, line edit. The test reads the far end, the text a user
// would see, and then the layout in form coordinates.
TEST_F(EditViewPg, ShowsTheCurrentRowInCaptionedEditors) {
  makeView();
  compose();
  // Composing asks the page form for a provider once for the whole view; one ask per editor would
  // show up here as extra entries.
  EXPECT_EQ(form->asks, QStringList{QStringLiteral("Kontrahenci||1")});
  auto* group = qobject_cast<TKvEditViewLayoutGroup*>(view->LayoutItem());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetView(), view.get());
  EXPECT_EQ(group->caption(), QStringLiteral("Widok, szczegóły"));
  EXPECT_FALSE(group->captionOptions().visible);
  // An ASSERT, because the next line indexes the list: with fewer than two items it would read out
  // of range.
  ASSERT_EQ(view->Items().size(), 4);
  EXPECT_EQ(view->Items()[1]->name(), QStringLiteral("evKontrahent_nazwa_nazwa"));
  EXPECT_STREQ(editor("id")->metaObject()->className(), "TcxDBSpinEdit");
  EXPECT_STREQ(editor("nazwa")->metaObject()->className(), "TcxDBTextEdit");
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
  EXPECT_EQ(line("miasto")->text(), QStringLiteral("Kraków"));
  // Captions: the display label with a colon; none without a label.
  EXPECT_EQ(item("nazwa")->EditorItem()->caption(), QStringLiteral("Nazwa:"));
  // A field without a display label gets an empty caption, not a lone colon.
  EXPECT_EQ(item("uwagi")->EditorItem()->caption(), QString());
  // Geometry: each editor is shown, wide, right of its caption, one row under the other.
  int lastBottom = -1;
  // Editor and label rectangles are both mapped to the form, so they can be compared whatever
  // their direct parents are.
  for (const QString& f : {"nazwa", "miasto"}) {
    TcxCustomEdit* e = editor(f);
    ASSERT_TRUE(e->isVisible()) << f.toStdString();
    const QRect r(e->mapTo(form.get(), QPoint(0, 0)), e->size());
    EXPECT_GT(r.width(), 150) << f.toStdString();
    EXPECT_GE(r.height(), 15) << f.toStdString();
    // With lastBottom at -1 the first editor may sit at 0. QRect::bottom() is the last row inside
    // the rectangle, so touching rows pass: top 0 and height 20 give bottom 19, and the next top
    // of 20 is greater.
    EXPECT_GT(r.top(), lastBottom) << f.toStdString();
    lastBottom = r.bottom();
    QLabel* label = item(f)->EditorItem()->captionLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    // The mapped point is one pixel past the label's right edge, and the + 1 allows the two to
    // touch: a label ending at 80 passes with an editor starting at 80, since 80 < 81.
    EXPECT_LT(label->mapTo(form.get(), QPoint(label->width(), 0)).x(), r.left() + 1) << f.toStdString();
  }
  // Browsing: nothing can be typed.
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_TRUE(line("nazwa")->isReadOnly());
  // Scrolling shows the next row.
  provider->Next();
  // No event processing comes between, so scrolling has to update the text synchronously.
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Beta"));
}

TEST_F(EditViewPg, EditTypeAndF2WriteTheServerRow) {
  makeView();
  compose();
  // Drops notices recorded while composing, so that the count below starts from the edit.
  form->editingChanged.clear();
  provider->Edit();
  // The editing notice is a posted event: it reaches the form only once the event queue is
  // processed.
  QCoreApplication::processEvents();
  ASSERT_EQ(form->editingChanged.size(), 1);
  EXPECT_EQ(form->editingChanged[0], view.get());
  EXPECT_FALSE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_TRUE(editor("id")->Properties()->ReadOnly());  // a read-only view field stays so
  EXPECT_EQ(editor("nazwa")->Control()->palette().color(QPalette::Base), QColor(255, 239, 210));
  type(QStringLiteral("nazwa"), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(editor("nazwa")->EditValue().toString(), QStringLiteral("Alfa Sp. z o.o."));
  // F2 goes to the line edit, not to the provider, so the whole keyboard path is tested. The
  // result is then checked in three places: provider state, data-set field and server row.
  QTest::keyClick(line("nazwa"), Qt::Key_F2);
  EXPECT_EQ(provider->State(), dsBrowse);
  EXPECT_EQ(provider->DataSet()->fieldByName("nazwa")->asString(), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Alfa Sp. z o.o."));
  QCoreApplication::processEvents();
  // The list was not cleared again, so two means one notice for entering the edit and one for
  // leaving it.
  EXPECT_EQ(form->editingChanged.size(), 2);
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_EQ(editor("nazwa")->Control()->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(EditViewPg, EscCancelsAndEnterMovesToTheNextEditableEditor) {
  makeView();
  compose();
  provider->Edit();
  type(QStringLiteral("nazwa"), QStringLiteral("Zmieniona"));
  // Enter only moves the focus; the typed name is still unposted at this point.
  QTest::keyClick(line("nazwa"), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), line("miasto"));
  // Esc is pressed in another editor than the one typed in, so it has to cancel the whole record
  // and not just the focused editor's text.
  QTest::keyClick(line("miasto"), Qt::Key_Escape);
  EXPECT_EQ(provider->State(), dsBrowse);
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Alfa"));
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
}

TEST_F(EditViewPg, AutoEditTypesWhileBrowsing) {
  makeView()->SetAutoEdit(true);
  compose();
  EXPECT_EQ(provider->State(), dsBrowse);
  // With automatic edit the editors accept typing although the provider is still in dsBrowse; the
  // first typed text switches it to dsEdit.
  EXPECT_FALSE(editor("miasto")->Properties()->ReadOnly());
  // Esc while browsing does nothing.
  QTest::keyClick(line("miasto"), Qt::Key_Escape);
  type(QStringLiteral("miasto"), QStringLiteral("Poznan"));
  EXPECT_EQ(provider->State(), dsEdit);
  QTest::keyClick(line("miasto"), Qt::Key_F2);
  EXPECT_EQ(server(QStringLiteral("miasto"), 1), QStringLiteral("Poznan"));
}

TEST_F(EditViewPg, ComposeErrors) {
  struct Case {
    QString dataset;
    QStringList fields;
    bool allHidden;
    QString message;
  };
  const QList<Case> cases = {
      {QString(), {"nazwa"}, false, QStringLiteral("Niezdefiniowana właściwość Dataset [evKontrahent]")},
      {QStringLiteral("Kontrahenci"), {"nazwa"}, true,
       QStringLiteral("Brak widocznych kolumn dla źródła danych [Kontrahenci]")},
      {QStringLiteral("Kontrahenci"), {}, false, QStringLiteral("Brak widocznych kolumn dla źródła danych [Kontrahenci]")},
      {QStringLiteral("Kontrahenci"), {"nazwa", "telefon"}, false, QStringLiteral("brak pola [telefon] w schemacie")},
  };
  // Every case gets a form and a view of its own. They are released in the order view, form,
  // providers, so that nothing linked for one case is met by the next.
  for (const Case& c : cases) {
    form = std::make_unique<KvEditViewPageForm>();
    makeView(c.fields);
    view->SetDataset(c.dataset);
    if (c.allHidden)
      for (int i = 0; i < view->Fields()->Count(); ++i) view->Fields()->Items(i)->SetVisible(false);
    try {
      // The view is composed directly so that the exception arrives in the catch below.
      // ADD_FAILURE does not throw, so a case that composes by mistake is reported and the loop
      // goes on.
      view->Compose(form->layout->root());
      ADD_FAILURE() << "composed: " << c.message.toStdString();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    view.reset();
    form.reset();
    KvFreeProviderFactory();
  }
}

TEST_F(EditViewPg, ReadOnlyViewShowsButNeverEdits) {
  makeView()->SetReadOnly(true);
  view->SetAutoEdit(true);
  // The getter combines both settings: the request for automatic edit on the line above is
  // overruled by the read-only flag.
  EXPECT_FALSE(view->AutoEdit());  // never on a read-only view
  compose();
  // The provider itself may still enter an edit; only this view's editors have to stay closed.
  provider->Edit();
  QCoreApplication::processEvents();
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  // A click still focuses the editor, while Tab passes over it.
  EXPECT_EQ(editor("nazwa")->focusPolicy(), Qt::ClickFocus);
  provider->Cancel();
}

}  // namespace
