/*
 * Exercises the designer's pages tab: adding elements from the entry table, copying, moving,
 * renaming, deleting, reverting to a stored version and saving. The tab's commands work on the
 * focused tree node, so tests call focus() first, run the command, and then compare the page
 * objects, the tree and the database rows. Questions and errors go through the scripted user
 * interface of the test scope, where answers are queued before the command and the shown texts are
 * read afterwards. Rows of a second client check that deletes and reverts stay within the current
 * client.
 */
#include "DesignerFixture.h"

#include "designer/KvDesignerPageEntries.h"
#include "designer/KvDesignerPagesTab.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/conn/KvConnection.h"
#include "support/KvQStringPrinter.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

namespace {

class PagesTabTest : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    // Pages left by earlier runs would upset the row counts, so both clients start without any.
    // The base SetUp has to run first, because this statement uses the connection.
    conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id IN (%2, %3)")
                      .arg(schema())
                      .arg(kClient)
                      .arg(kOtherClient));
  }
  QString pagesTable() const { return schema() + QStringLiteral(".kavrin_strony"); }
  // Depth-first search by object identity, where a null start means the top level. Each node is
  // tested before its children. Null means the tree does not show the object.
  QTreeWidgetItem* nodeOf(QObject* object, QTreeWidgetItem* under = nullptr) {
    QTreeWidget* tree = form->PagesTree();
    const int n = under ? under->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
      QTreeWidgetItem* node = under ? under->child(i) : tree->topLevelItem(i);
      if (TSchemaEditorForm::NodeObject(node) == object) return node;
      if (QTreeWidgetItem* deeper = nodeOf(object, node)) return deeper;
    }
    return nullptr;
  }
  // ASSERT_TRUE leaves only this helper, not the calling test. After a failed lookup the test goes
  // on with the previous focus, so later failures may just follow from this one.
  void focus(QObject* object) {
    QTreeWidgetItem* node = nodeOf(object);
    ASSERT_TRUE(node) << object->objectName().toStdString();
    form->PagesTree()->setCurrentItem(node);
  }
  // Finds the first entry with this caption whose menu path starts with the prefix. The empty
  // default prefix fits every path; pass one where a caption occurs under several menus. On a miss
  // the test is marked failed and the first entry is returned, since a reference must refer to
  // something.
  const KvPageAddEntry& entry(const char* caption, const char* menuPrefix = "") {
    for (const KvPageAddEntry& e : KvPageAddEntries())
      if (QLatin1String(e.entry) == QLatin1String(caption) && QString::fromLatin1(e.menu).startsWith(menuPrefix))
        return e;
    ADD_FAILURE() << caption;
    return KvPageAddEntries().front();
  }
  // Looks only in the page cache and never loads from the database. Null when the name is missing
  // or the cached object is not a TKvUIPage.
  TKvUIPage* page(const char* name) { return qobject_cast<TKvUIPage*>(UIApp()->FindCachedPage(name)); }
  // The condition is pasted into the SQL text, while the values are bound to its named
  // placeholders in order.
  int rows(const QString& where, const QVariantList& values) {
    return conn->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(pagesTable(), where), values)
        .toInt();
  }
};

TEST_P(PagesTabTest, EachAddEntryOnAPageAddsItsClassOrIsRefused) {
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  for (const KvPageAddEntry& e : KvPageAddEntries()) {
    SCOPED_TRACE(e.entry);
    TKvAction* action = tab->Action(QLatin1String(e.action));
    ASSERT_TRUE(action);
    const QMetaObject* cls = KvClassRegistry::Find(QLatin1String(e.cls));
    // A class that is not registered (a view still to come) stays disabled.
    EXPECT_EQ(action->Enabled(), cls != nullptr);
    if (!cls) continue;
    TKvUIPage* host = page("alpha");
    // Add leaves the focus on what it made, so the host page is focused again for every entry.
    focus(host);
    // Taken just before Add. Comparing both counts afterwards tells a new page, a new child and a
    // refusal apart.
    const int pages = UIApp()->GetCount(), children = host->GetCount();
    scope.ui().clear();
    tab->Add(e);
    const bool isPage = UIApp()->GetCount() == pages + 1;
    if (isPage) {
      EXPECT_EQ(host->GetCount(), children);
    } else if (host->GetCount() == children) {
      // The page's rule refused it: the message, nothing added.
      ASSERT_EQ(scope.ui().texts().size(), 1);
      EXPECT_TRUE(scope.ui().texts().first().startsWith("System nie może dodać elementu"))
          << scope.ui().texts().first().toStdString();
      // A refused entry made no element, so the checks on the focused element below would look at
      // the wrong one.
      continue;
    } else {
      EXPECT_EQ(host->GetCount(), children + 1);
      EXPECT_TRUE(scope.ui().texts().isEmpty()) << scope.ui().texts().join('|').toStdString();
    }
    TKvUIElement* made = tab->FocusedElement();
    ASSERT_TRUE(made);
    if (e.step == KvPageAddEntry::Step::Second) {
      // The second element went inside the first, and has the focus.
      EXPECT_TRUE(made->inherits(e.value));
      EXPECT_EQ(made->Caption(), QLatin1String(e.secondCaption));
      // For a two-step entry the focus is on the inner element. Going up to its parent gives the
      // outer one, which the common checks below are about.
      made = qobject_cast<TKvUIElement*>(made->parent());
      ASSERT_TRUE(made);
    }
    // A page hangs on the application and anything else on the host. The casts give both branches
    // of the conditional one common type.
    EXPECT_EQ(made->parent(), isPage ? static_cast<QObject*>(UIApp()) : static_cast<QObject*>(host));
    EXPECT_TRUE(made->inherits(e.cls));
    if (!isPage) EXPECT_EQ(made->Caption(), QLatin1String(e.caption));
    if (e.step == KvPageAddEntry::Step::EditPropertiesClass) {
      EXPECT_EQ(made->property("EditPropertiesClass").toString(), QLatin1String(e.value));
    }
  }
  // "NavBar" and "ImageView" are not offered.
  for (const KvPageAddEntry& e : KvPageAddEntries()) {
    EXPECT_NE(QLatin1String(e.entry), QLatin1String("NavBar"));
    EXPECT_NE(QLatin1String(e.entry), QLatin1String("ImageView"));
  }
}

TEST_P(PagesTabTest, LayoutGroupItemsAndNonContainers) {
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  TKvUIPage* host = page("alpha");
  focus(host);
  tab->Add(entry("LayoutGroup"));
  auto* group = qobject_cast<TKvUIContainer*>(tab->FocusedElement());
  ASSERT_TRUE(group && group->inherits("TKvUILayoutGroup"));
  // The group's rule refuses a page control: the message, nothing added.
  scope.ui().clear();
  tab->Add(entry("PageControl"));
  EXPECT_EQ(group->GetCount(), 0);
  ASSERT_EQ(scope.ui().texts().size(), 1);
  EXPECT_TRUE(scope.ui().texts().first().startsWith("System nie może dodać elementu [TKvUIPageControl]"));
  // The page takes one, with one tab sheet inside it.
  focus(host);
  // Doubles as the index of the page control to be added.
  const int before = host->GetCount();
  tab->Add(entry("PageControl"));
  ASSERT_EQ(host->GetCount(), before + 1) << scope.ui().texts().join('|').toStdString();
  auto* pageControl = qobject_cast<TKvUIContainer*>(host->GetItem(before));
  ASSERT_TRUE(pageControl && pageControl->inherits("TKvUIPageControl"));
  ASSERT_EQ(pageControl->GetCount(), 1);
  EXPECT_TRUE(pageControl->GetItem(0)->inherits("TKvUITabSheet"));

  // A button row takes a check-box item; with the item focused, "Calendar"
  // adds nothing and retypes the item.
  focus(host);
  tab->Add(entry("ButtonRow"));
  auto* row = qobject_cast<TKvUIContainer*>(tab->FocusedElement());
  ASSERT_TRUE(row);
  // The prefix picks the check-box entry of the button row menu, in case the same caption stands
  // under another menu.
  tab->Add(entry("Check Box", "Nowy obiekt/ButtonsRow"));
  auto* item = qobject_cast<TKvUIBRItem*>(tab->FocusedElement());
  ASSERT_TRUE(item);
  EXPECT_EQ(item->EditPropertiesClass(), "TcxCheckBox");
  // The item keeps its place and the focus, and only its editor class changes, from TcxCheckBox to
  // TcxDateEdit. The row therefore still counts one item.
  tab->Add(entry("Calendar"));
  EXPECT_EQ(row->GetCount(), 1);
  EXPECT_EQ(tab->FocusedElement(), item);
  EXPECT_EQ(item->EditPropertiesClass(), "TcxDateEdit");
  // On a non-container nothing at all is added.
  const int rowItems = row->GetCount(), groupItems = group->GetCount(), hostItems = host->GetCount();
  // The focus is still on the button row item, which holds no children. The counts of row, group
  // and page together show that the control was not placed in some ancestor instead.
  tab->Add(entry("PageControl"));
  EXPECT_EQ(row->GetCount(), rowItems);
  EXPECT_EQ(group->GetCount(), groupItems);
  EXPECT_EQ(host->GetCount(), hostItems);
  EXPECT_EQ(tab->FocusedElement(), item);

  // The popup menu follows the element kind.
  auto captions = [&] {
    QStringList r;
    // Builds the menu anew on each call, so the result matches whatever is focused at that moment.
    for (QAction* a : tab->BuildPopupMenu()->actions()) r << a->text();
    return r;
  };
  EXPECT_EQ(captions(), QStringList({"właściwości..."}));
  focus(host);
  EXPECT_EQ(captions(), QStringList({"właściwości..."}));
  // The caption is the same as for the item above, so the object name is what identifies the
  // page's own action.
  EXPECT_EQ(tab->BuildPopupMenu()->actions().first()->objectName(), "actPagesPageProperties");
  focus(group);
  EXPECT_TRUE(captions().isEmpty());

  // "Object WorkList (OWL)" always makes a new top-level page with a filter
  // view (once both classes are registered).
  if (KvClassRegistry::Find("TKvUIObjectWorkList") && KvClassRegistry::Find("TKvUIFilterView")) {
    const int pages = UIApp()->GetCount();
    // The focus is deep inside a page on purpose: the new work list must still land at the top
    // level.
    focus(group);
    tab->Add(entry("Object WorkList (OWL)"));
    EXPECT_EQ(UIApp()->GetCount(), pages + 1);
    TKvUIElement* filter = tab->FocusedElement();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->parent()->inherits("TKvUIObjectWorkList"));
  }
}

TEST_P(PagesTabTest, CopyTemplatesMovesAndRenames) {
  TKvUIPage* alpha = page("alpha");
  alpha->SetCaption(QStringLiteral("Alfa"));
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  focus(alpha);
  tab->Copy();
  TKvUIPage* copy = page("COPY_alpha");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Caption(), "Alfa");
  EXPECT_TRUE(nodeOf(copy));

  // Templates take the first free name.
  focus(alpha);
  // The first call takes the name TEMPLATE, so the second has to move on to TEMPLATE1.
  tab->CreateTemplate();
  tab->CreateTemplate();
  EXPECT_TRUE(page("TEMPLATE"));
  EXPECT_TRUE(page("TEMPLATE1"));
  EXPECT_EQ(page("TEMPLATE1")->Caption(), "Alfa");

  // Up on the first child beeps and keeps the order; Down swaps.
  focus(alpha);
  tab->Add(entry("LayoutGroup"));
  // After Add the new group has the focus. Without going back to the page, the second group would
  // not be added directly to the page.
  focus(alpha);
  tab->Add(entry("LayoutGroup"));
  ASSERT_EQ(alpha->GetCount(), 2);
  TKvUIElement* first = alpha->GetItem(0);
  TKvUIElement* second = alpha->GetItem(1);
  // The additions may have set the flag. It is cleared so that the check after the moves says
  // something about Move alone.
  alpha->SetModified(false);
  focus(first);
  tab->Move(-1);
  EXPECT_EQ(alpha->GetItem(0), first);
  EXPECT_EQ(tab->FocusedElement(), first);
  // Works on the first group, which kept the focus through the refused move. The order goes from
  // first, second to second, first, and the tree nodes must swap as well.
  tab->Move(1);
  EXPECT_EQ(alpha->GetItem(0), second);
  EXPECT_EQ(alpha->GetItem(1), first);
  QTreeWidgetItem* alphaNode = nodeOf(alpha);
  EXPECT_EQ(TSchemaEditorForm::NodeObject(alphaNode->child(0)), second);
  EXPECT_EQ(alphaNode->child(1)->text(TSchemaEditorForm::pcID), first->Name());
  EXPECT_TRUE(alpha->Modified());

  // A name the element refuses shows the error and the cell goes back.
  QTreeWidgetItem* node = nodeOf(first);
  const QString before = first->Name();
  scope.ui().clear();
  node->setText(TSchemaEditorForm::pcID, QStringLiteral("1 zła"));
  // Rename takes the new name from the cell text, so the test writes the cell first, as an edit in
  // the tree would.
  tab->Rename(node);
  EXPECT_EQ(first->Name(), before);
  EXPECT_EQ(node->text(TSchemaEditorForm::pcID), before);
  EXPECT_EQ(scope.ui().texts().size(), 1);
  node->setText(TSchemaEditorForm::pcID, second->Name());  // taken by a sibling
  tab->Rename(node);
  EXPECT_EQ(first->Name(), before);
  node->setText(TSchemaEditorForm::pcID, QStringLiteral("Etykieta"));
  tab->Rename(node);
  EXPECT_EQ(first->Name(), "Etykieta");
}

TEST_P(PagesTabTest, DeletingAPageAsksAndTouchesOnlyThisClientsRow) {
  useClient(kOtherClient);
  // This page lives on the stack and is never added to the page application. It only serves to
  // write a row and to keep that row's id.
  TKvUIPage other;
  other.SetName(QStringLiteral("Obca"));
  ASSERT_TRUE(other.SaveToRDBMS());
  useClient(kClient);
  TKvUIPage* alpha = page("alpha");
  TKvUIPage* zeta = page("Zeta");
  ASSERT_TRUE(alpha->SaveToRDBMS());
  ASSERT_TRUE(zeta->SaveToRDBMS());
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  // The question names the table in full, and the schema part differs between the two database
  // flavours.
  const QString table = vdq() ? "kavrin.kavrin_strony" : "_kavrin.kavrin_strony";

  // No to the table question: the row stays, the page leaves the cache.
  focus(zeta);
  // Answers are used in the order queued: Yes to removing the node, then No to deleting the table
  // row.
  scope.ui().answer(mbYes);
  scope.ui().answer(mbNo);
  // Read before Delete, after which the page is out of the cache and the pointer should not be
  // used.
  const int zetaId = zeta->ID();
  tab->Delete();
  EXPECT_EQ(scope.ui().texts(),
            QStringList({"Czy usunąć węzeł wraz z \"dziećmi\"?", "Czy usunąć stronę z tabeli " + table + "?"}));
  EXPECT_FALSE(UIApp()->FindCachedPage("Zeta"));
  EXPECT_EQ(rows("strona_id = :i", {zetaId}), 1);

  // Yes: only this client's row goes, even for an id of another client.
  focus(alpha);
  const int alphaId = alpha->ID();
  // The page now claims the other client's id. A delete by id alone would remove the foreign row.
  // With the client in the condition nothing matches, so both that row and alpha's own row remain.
  alpha->SetID(other.ID());
  scope.ui().answer(mbYes);
  scope.ui().answer(mbYes);
  tab->Delete();
  EXPECT_EQ(rows("strona_id = :i", {other.ID()}), 1);
  EXPECT_EQ(rows("strona_id = :i", {alphaId}), 1);
  EXPECT_EQ(UIApp()->GetCount(), 0);
  EXPECT_EQ(form->PagesTree()->topLevelItemCount(), 0);

  // A No to the first question changes nothing.
  auto* again = new TKvUIPage(UIApp());
  again->SetName(QStringLiteral("Beta"));
  UIApp()->AddElement(again);
  ASSERT_TRUE(again->SaveToRDBMS());
  // This page was added after the form was opened, so the tree must be rebuilt before focus() can
  // find its node.
  form->RefreshPagesTree();
  focus(again);
  // One answer is enough here, as No ends the command before the table question.
  scope.ui().answer(mbNo);
  tab->Delete();
  EXPECT_TRUE(UIApp()->FindCachedPage("Beta"));
  EXPECT_EQ(rows("strona_id = :i", {again->ID()}), 1);
  const int againId = again->ID();
  // The same delete with Yes to both questions. Now id and client match, so the row really goes.
  scope.ui().answer(mbYes);
  scope.ui().answer(mbYes);
  tab->Delete();
  EXPECT_EQ(rows("strona_id = :i", {againId}), 0);
  EXPECT_FALSE(UIApp()->FindCachedPage("Beta"));
}

TEST_P(PagesTabTest, HistoryShowsTheVersionsAndTheRevertWritesOnlyThisClientsRow) {
  useClient(kOtherClient);
  TKvUIPage other;
  other.SetName(QStringLiteral("Obca"));
  other.SetCaption(QStringLiteral("Obca 1"));
  ASSERT_TRUE(other.SaveToRDBMS());
  other.SetCaption(QStringLiteral("Obca 2"));
  ASSERT_TRUE(other.SaveToRDBMS());
  useClient(kClient);
  TKvUIPage* alpha = page("alpha");
  alpha->SetProduction(true);  // what the program reads back
  alpha->SetCaption(QStringLiteral("Pierwsza"));
  // Each save adds a version. With captions "Pierwsza" and "Druga" the page ends up with at least
  // two history rows.
  ASSERT_TRUE(alpha->SaveToRDBMS());
  TKvXMLStreamer streamer;
  const QByteArray firstXml = streamer.ToXml(alpha);
  alpha->SetCaption(QStringLiteral("Druga"));
  ASSERT_TRUE(alpha->SaveToRDBMS());
  const int alphaId = alpha->ID();
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  // Without history tables the form has no history query, and the rest of the test has nothing to
  // work on.
  if (!form->PageHistoryQuery()) GTEST_SKIP() << "no history tables";
  QTableWidget* grid = tab->HistoryGrid();

  // No page focused: the history of row -1.
  form->PagesTree()->setCurrentItem(nullptr);
  EXPECT_EQ(grid->rowCount(), 0);
  focus(alpha);
  ASSERT_GE(grid->rowCount(), 2);
  QStringList headers;
  // Lower case makes the comparison independent of how the database reports column names.
  for (int c = 0; c < grid->columnCount(); ++c) headers << grid->horizontalHeaderItem(c)->text().toLower();
  EXPECT_TRUE(headers.contains("strona") && headers.contains("strona_id") && headers.contains("data_utworzenia"));

  // The older version back: asked, written, and the cache reloaded (asked too).
  scope.ui().answer(mbYes);
  scope.ui().answer(mbYes);
  // The argument is a grid row counted from 0, newest first: row 0 holds "Druga" and row 1
  // "Pierwsza", which is the caption expected back.
  tab->RevertChanges(1);
  EXPECT_EQ(scope.ui().texts(), QStringList({"Czy wycofać zmiany wprowadzone na stronie?",
                                             "Czy wczytać wszystkie strony? Niezapisane dane zostaną utracone"}));
  // The cache was reloaded, so the page is looked up again. The old alpha pointer must not be used
  // from here on.
  TKvUICustomPage* back = UIApp()->FindCachedPage("alpha");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Caption(), "Pierwsza");
  EXPECT_EQ(back->ID(), alphaId);
  EXPECT_EQ(rows("strona_id = :i AND kavrin_klient_id = :c", {alphaId, kClient}), 1);

  // A history row of another client's page: an error, nothing written or reloaded.
  const QByteArray otherBefore =
      conn->execSQLScalar(QStringLiteral("SELECT strona FROM %1 WHERE strona_id = :i").arg(pagesTable()), {other.ID()})
          .toByteArray();
  // With the foreign id the grid lists the versions of the other client's page, which was saved
  // twice above, so there is again a row 1 to revert to.
  back->SetID(other.ID());
  form->RefreshPagesTree();
  focus(back);
  ASSERT_GE(grid->rowCount(), 2);
  scope.ui().clear();
  // Only the first question gets an answer. The second text is the error, and no answer may be
  // left over.
  scope.ui().answer(mbYes);
  tab->RevertChanges(1);
  ASSERT_EQ(scope.ui().texts().size(), 2);
  EXPECT_EQ(scope.ui().pendingAnswers(), 0);
  // The same object as before: a reload would have replaced it.
  EXPECT_EQ(UIApp()->FindCachedPage("alpha"), back);
  EXPECT_EQ(conn->execSQLScalar(QStringLiteral("SELECT strona FROM %1 WHERE strona_id = :i").arg(pagesTable()),
                                {other.ID()})
                .toByteArray(),
            otherBefore);
  Q_UNUSED(firstXml);
}

TEST_P(PagesTabTest, SavedPagesReadBackAsTheDesignerHadThem) {
  open();
  KvDesignerPagesTab* tab = form->PagesTab();
  TKvUIPage* alpha = page("alpha");
  focus(alpha);
  tab->Add(entry("LayoutGroup"));
  focus(alpha);
  tab->Add(entry("GridView"));
  TKvUIElement* grid = tab->FocusedElement();
  ASSERT_TRUE(grid);
  // Kept as a copy, because the element is gone once the cache is cleared below.
  const QByteArray gridClass = grid->metaObject()->className();
  // The view was added after the layout group, so it goes from index 1 to 0. The last check then
  // also proves that child order survives the save.
  tab->Move(-1);  // the new view goes first
  alpha->SetActive(true);
  alpha->SetProduction(true);
  alpha->SetScript(QStringLiteral("begin\n  SetVisible('GridView1', True);\nend."));
  // Makes sure the page counts as changed before the save, which must then clear the flag.
  alpha->SetModified(true);
  tab->SaveToDatabase();
  EXPECT_FALSE(alpha->Modified());
  TKvXMLStreamer streamer;
  const QByteArray designed = streamer.ToXml(alpha);
  form.reset();
  // With the cache emptied, the page found by name next has to come from the database and not from
  // memory. The form is destroyed first because its tree refers to the cached pages.
  UIApp()->Clear();
  TKvUICustomPage* read = UIApp()->FindPageByName(QStringLiteral("alpha"));
  ASSERT_TRUE(read);
  // The stored row counts versions; the rest is the designer's page.
  static const QRegularExpression version(QStringLiteral("<PageVersion>\\d+</PageVersion>"));
  // The version element is cut from both texts, since the stored number may differ. Everything
  // else must be equal character by character.
  EXPECT_EQ(QString::fromUtf8(streamer.ToXml(read)).remove(version).toStdString(),
            QString::fromUtf8(designed).remove(version).toStdString());
  EXPECT_EQ(QByteArray(read->GetItem(0)->metaObject()->className()), gridClass);
}

KV_BOTH_FLAVOURS(PagesTabTest);

}  // namespace
