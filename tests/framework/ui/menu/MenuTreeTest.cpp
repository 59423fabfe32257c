/*
 * Checks the menu tree: which kinds of node may sit under which, moving and finding nodes, the XML
 * round trip, copying, default icons and the opening of entries. Trees are built with node, which
 * only creates, and Add, which applies the structure rules; the XML tests pass such a tree through
 * a TKvXMLStreamer into a second root. Tests that store, read or assign call KvRegisterUIClasses
 * first. The permission check, page opener and report previewer are process-wide hooks, so a test
 * that sets one puts it back at its end.
 */
#include "framework/core/session/KvPermissions.h"
#include "RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Does not attach the node to the tree: owner is just the constructor argument, and the caller
// still has to offer the node to Add.
template <class T>
T* node(QObject* owner, const QString& caption) {
  auto* n = new T(owner);
  n->SetCaption(caption);
  return n;
}

// Turns the outcome of Add into text, so accepted and refused children fit into one table. Only
// EKvException is translated; another exception type fails the test.
QString addError(TKvGUIMenuComposite* parent, TKvGUIMenuCompositeBase* child) {
  try {
    parent->Add(child);
  } catch (const EKvException& e) {
    return e.message();
  }
  return QStringLiteral("ok");
}

TEST(MenuTreeTest, StructureRules) {
  TKvGUIMenuApp root;
  auto* module = node<TKvGUIMenuModule>(&root, "Sprzedaż");
  ASSERT_EQ(root.Add(module), module);
  auto* folder = node<TKvGUIMenuToolbar>(module, "Faktury");
  EXPECT_EQ(addError(module, folder), "ok");
  auto* loose = node<TKvGUIMenuToolbar>(&root, "Luźny");
  EXPECT_EQ(addError(&root, loose), "ok");

  struct Case {
    TKvGUIMenuComposite* parent;
    TKvGUIMenuCompositeBase* child;
    QString expected;
  };
  // A refusal names the parent, then the kind allowed there with the refused child's caption.
  // Lista under Sprzedaż gives "moduł(Sprzedaż) -> *toolbar(Lista)", although Lista is a page:
  // toolbar is what the module would have taken.
  const Case cases[] = {
      {module, node<TKvGUIMenuPage>(module, "Lista"),
       "nieprawidłowa struktura menu [ moduł(Sprzedaż) -> *toolbar(Lista) ]"},
      {module, node<TKvGUIMenuSubItem>(module, "Grupa"),
       "nieprawidłowa struktura menu [ moduł(Sprzedaż) -> *toolbar(Grupa) ]"},
      {folder, node<TKvGUIMenuPage>(folder, "Lista"), "ok"},
      {folder, node<TKvGUIMenuSubItem>(folder, "Grupa"), "ok"},
      {folder, node<TKvGUIReport>(folder, "Zestawienie"), "ok"},
      {folder, node<TKvGUIMenuModule>(folder, "Moduł2"),
       "nieprawidłowa struktura menu [ modul.toolbar(Faktury) -> (*panel(Moduł2) or * subitem or *variable) ]"},
      // a folder outside a module takes anything
      {loose, node<TKvGUIMenuModule>(loose, "Moduł3"), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(addError(c.parent, c.child), c.expected) << c.child->Caption().toStdString();
  // The cases share their parents, so accepted nodes add up and refused ones must leave no trace.
  // The module keeps Faktury alone; the folder has Lista, Grupa and Zestawienie, but not Moduł2.
  EXPECT_EQ(module->GetCount(), 1);
  EXPECT_EQ(folder->GetCount(), 3);
  // Asked directly, the rule reports the refusal of Lista through its result, where Add raised an
  // exception.
  EXPECT_FALSE(module->CanAddChildNode(cases[0].child, false));
}

TEST(MenuTreeTest, EntriesHaveNoChildren) {
  TKvGUIMenuPage page;
  // The count is -1 and not 0, which tells an entry that cannot have children from an empty folder
  // or module. A loop from 0 up to the count still does nothing.
  EXPECT_EQ(page.GetCount(), -1);
  EXPECT_EQ(page.property("Count").toInt(), -1);
  EXPECT_FALSE(page.HasChildren());
  EXPECT_EQ(page.GetChild(0), nullptr);
  TKvGUIMenuPage other;
  EXPECT_FALSE(page.CanAddChildNode(&other, true));
  EXPECT_THROW(page.Add(&other), EKvException);
  EXPECT_THROW(page.Remove(&other), EKvException);
  EXPECT_TRUE(page.GetCanOpenInTab());
  EXPECT_EQ(page.ClassDescription(), "Strona");
  EXPECT_THROW((void)page.GetDefaultLargeIconImageIndex(), EKvException);
}

TEST(MenuTreeTest, MoveIsRelative) {
  TKvGUIMenuApp root;
  QList<TKvGUIMenuCompositeBase*> nodes;
  for (const char* c : {"a", "b", "c", "d"}) nodes << root.Add(node<TKvGUIMenuToolbar>(&root, c));
  // The second argument is an offset, not a target index: c goes from index 2 to 0, while a and b
  // shift to 1 and 2.
  root.Move(nodes[2], -2);
  QStringList order;
  for (int i = 0; i < root.GetCount(); ++i) order << root.GetChild(i)->Caption();
  EXPECT_EQ(order, QStringList({"c", "a", "b", "d"}));
  TKvGUIMenuToolbar stranger;
  root.Move(&stranger, 1);  // not a child: nothing
  EXPECT_EQ(root.GetChild(0)->Caption(), "c");
  // An index past either end of the four children gives null instead of raising.
  EXPECT_EQ(root.GetChild(4), nullptr);
  EXPECT_EQ(root.GetChild(-1), nullptr);
}

TEST(MenuTreeTest, FindByItemGUIDIsExactAndDepthFirst) {
  TKvGUIMenuApp root;
  auto* module = static_cast<TKvGUIMenuComposite*>(root.Add(node<TKvGUIMenuModule>(&root, "m")));
  auto* folder = static_cast<TKvGUIMenuComposite*>(module->Add(node<TKvGUIMenuToolbar>(module, "f")));
  auto* page = folder->Add(node<TKvGUIMenuPage>(folder, "p"));
  page->SetGUID("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
  // The page lies three levels below the root, so a hit shows that the search goes down through
  // module and folder.
  EXPECT_EQ(root.FindByItemGUID("{0A1B2C3D-0000-4000-8000-00000000ABCD}"), page);
  // Letter case counts: the same GUID in lower case is not found.
  EXPECT_EQ(root.FindByItemGUID("{0a1b2c3d-0000-4000-8000-00000000abcd}"), nullptr);
  // The search includes the node it starts from.
  EXPECT_EQ(root.FindByItemGUID(root.GUID()), &root);
}

TEST(MenuTreeTest, StoredTreeReadsBackWithGuidsKept) {
  KvRegisterUIClasses();
  TKvGUIMenuApp root;
  auto* module = static_cast<TKvGUIMenuComposite*>(root.Add(node<TKvGUIMenuModule>(&root, "Moduł")));
  auto* folder = static_cast<TKvGUIMenuComposite*>(module->Add(node<TKvGUIMenuToolbar>(module, "Folder")));
  auto* page = static_cast<TKvGUIMenuPage*>(folder->Add(node<TKvGUIMenuPage>(folder, "Kontrahenci")));
  page->SetPageName("KONTRAHENCI");
  page->SetEnabled(false);
  auto* report = static_cast<TKvGUIReport*>(folder->Add(node<TKvGUIReport>(folder, "Raport")));
  report->SetReportName("ZESTAWIENIE");
  root.Add(node<TKvGUIMenuFavorites>(&root, "Ulubione"));

  TKvXMLStreamer writer;
  // The reader below gets the same list, so both sides agree on which properties belong to the
  // stored form.
  writer.SetIgnoreProperties({"owner", "count"});
  const QByteArray xml = writer.ToXml(&root);
  const QString pageGuid = page->GUID();

  TKvGUIMenuApp copy;
  copy.Add(node<TKvGUIMenuToolbar>(&copy, "stary"));  // emptied by the read
  TKvXMLStreamer reader;
  reader.SetIgnoreProperties({"owner", "count"});
  reader.FromXml(&copy, xml);
  // These are Moduł and Ulubione; a third child would mean that stary had survived the read.
  ASSERT_EQ(copy.GetCount(), 2);
  auto* readPage = qobject_cast<TKvGUIMenuPage*>(copy.FindByItemGUID(pageGuid));
  ASSERT_NE(readPage, nullptr);
  EXPECT_EQ(readPage->PageName(), "KONTRAHENCI");
  EXPECT_FALSE(readPage->Enabled());
  EXPECT_EQ(readPage->Caption(), "Kontrahenci");
  EXPECT_EQ(readPage->parent()->property("Caption").toString(), "Folder");
  EXPECT_NE(qobject_cast<TKvGUIMenuFavorites*>(copy.GetChild(1)), nullptr);
  // The page also reaches its folder through OwnerNode, and the report still follows it there at
  // index 1.
  EXPECT_EQ(qobject_cast<TKvGUIReport*>(readPage->OwnerNode()->GetChild(1))->ReportName(), "ZESTAWIENIE");

  // A node stored without a GUID gets one on first asking and keeps it.
  QByteArray bare = xml;
  // Cuts only the GUID of Kontrahenci out of the stored text; the other nodes keep theirs.
  bare.replace(pageGuid.toUtf8(), "");
  TKvGUIMenuApp third;
  reader.FromXml(&third, bare);
  // Follows Moduł, Folder and Kontrahenci, each the first child of its parent, to the node whose
  // GUID was cut.
  TKvGUIMenuCompositeBase* p = third.GetChild(0)->GetChild(0)->GetChild(0);
  const QString created = p->GUID();
  EXPECT_FALSE(created.isEmpty());
  EXPECT_EQ(p->GUID(), created);
}

TEST(MenuTreeTest, RefusedNodeWhileReadingAsksToGoOn) {
  KvRegisterUIClasses();
  TKvGUIMenuApp root;
  auto* module = static_cast<TKvGUIMenuComposite*>(root.Add(node<TKvGUIMenuModule>(&root, "M")));
  module->Add(node<TKvGUIMenuToolbar>(module, "F"));
  TKvXMLStreamer writer;
  writer.SetIgnoreProperties({"owner", "count"});
  QByteArray xml = writer.ToXml(&root);
  xml.replace("\"TKvGUIMenuToolbar\"", "\"TKvGUIMenuPage\"");  // a page straight under a module
  ScopedRecordingUi ui;
  TKvGUIMenuApp copy;
  TKvXMLStreamer reader;
  reader.SetIgnoreProperties({"owner", "count"});
  reader.FromXml(&copy, xml);  // the question is answered Yes: reading goes on
  ASSERT_EQ(copy.GetCount(), 1);
  // Only the refused page is missing; the module above it was read and stays in the tree.
  EXPECT_EQ(copy.GetChild(0)->GetCount(), 0);
  ASSERT_FALSE(ui->messages.isEmpty());
  // The parentheses after toolbar are empty because the page is offered to the module before its
  // caption F has been read.
  EXPECT_TRUE(ui->messages.first().contains("nieprawidłowa struktura menu [ moduł(M) -> *toolbar() ]"))
      << ui->messages.first().toStdString();
}

TEST(MenuTreeTest, AssignCopiesChildrenButNotIdentity) {
  KvRegisterUIClasses();
  TKvGUIMenuToolbar source;
  source.SetCaption("Źródło");
  source.SetImageIndex(5);
  source.SetVisible(false);
  auto* page = static_cast<TKvGUIMenuPage*>(source.Add(node<TKvGUIMenuPage>(&source, "Strona")));
  page->SetPageName("P1");
  TKvGUIMenuToolbar target;
  target.Add(node<TKvGUIMenuPage>(&target, "istniejąca"));
  target.Assign(&source);
  EXPECT_EQ(target.Caption(), "Źródło");
  EXPECT_EQ(target.ImageIndex(), 5);
  // The source is hidden but the target stays visible: Visible is not taken over, unlike Caption
  // and ImageIndex.
  EXPECT_TRUE(target.Visible());
  EXPECT_NE(target.GUID(), source.GUID());
  // Assign appends to the children already present: istniejąca stays at index 0 and the copy of
  // Strona lands at index 1.
  ASSERT_EQ(target.GetCount(), 2);
  auto* copied = qobject_cast<TKvGUIMenuPage*>(target.GetChild(1));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->PageName(), "P1");
  EXPECT_EQ(copied->Caption(), "Strona");
  // A streamer is not a menu node, so Assign must refuse it.
  TKvXMLStreamer other;
  EXPECT_THROW(target.Assign(&other), EKvError);
}

TEST(MenuTreeTest, DefaultIconsFollowPermissions) {
  QStringList held = {"kontrahenci.show", "zestawienie.preview"};
  // The requested permission is lowercased before the lookup, so the entries of held must be in
  // lower case. The lambda refers to held by reference and therefore has to be removed before the
  // test returns.
  KvPermissions::SetCheck([&](const QString& p) { return held.contains(p.toLower()); });
  struct Case {
    bool page;
    QString name;
    int icon;
  };
  // Each kind has three icons, for no name, permission held and permission missing. KONTRAHENCI
  // gets 157 because kontrahenci.show is held, while TOWARY has no such entry and gets 161;
  // reports go by the preview permission in the same way, with 156 for ZESTAWIENIE and 159 for
  // OBROTY.
  const Case cases[] = {{true, "", 160},          {true, "KONTRAHENCI", 157}, {true, "TOWARY", 161},
                        {false, "", 162},         {false, "ZESTAWIENIE", 156}, {false, "OBROTY", 159}};
  for (const Case& c : cases) {
    if (c.page) {
      TKvGUIMenuPage n;
      n.SetPageName(c.name);
      EXPECT_EQ(n.GetDefaultIconImageIndex(), c.icon) << c.name.toStdString();
    } else {
      TKvGUIReport n;
      n.SetReportName(c.name);
      EXPECT_EQ(n.GetDefaultIconImageIndex(), c.icon) << c.name.toStdString();
    }
  }
  KvPermissions::SetCheck(nullptr);
  EXPECT_EQ(TKvGUIMenuModule().GetDefaultIconImageIndex(), 154);
  EXPECT_EQ(TKvGUIMenuFavorites().GetDefaultIconImageIndex(), 163);
}

// Keeps page names and ready-made forms in separate lists, so a test can tell which way an entry
// was opened.
class RecordingOpener : public IKvPageOpener {
 public:
  QWidget* OpenPage(TKvCustomPageLink* link) override {
    opened << link->Page();
    return nullptr;
  }
  QWidget* OpenPageByName(const QString& name) override {
    opened << name;
    return nullptr;
  }
  QWidget* OpenForm(QWidget* form) override {
    forms << form;
    return form;
  }
  QStringList opened;
  QList<QWidget*> forms;
};

TEST(MenuTreeTest, OpeningEntries) {
  ScopedRecordingUi ui;
  auto opener = std::make_unique<RecordingOpener>();
  RecordingOpener* rec = opener.get();
  auto previous = KvPageOpener::Install(std::move(opener));

  TKvGUIMenuPage page;
  // Without a page name the entry shows a message and does not reach the opener, which is why the
  // list below holds KONTRAHENCI alone.
  page.Open();
  EXPECT_EQ(ui->messages, QStringList({"Nieprzypisana strona do elemenu menu"}));
  page.SetPageName("KONTRAHENCI");
  page.Open();  // no permission check here: the page form makes its own
  EXPECT_EQ(rec->opened, QStringList({"KONTRAHENCI"}));

  QWidget preview;
  // A null result means that the report is unknown. The lambda refers to the local preview widget,
  // so it must be taken out again before the test returns.
  TKvGUIReport::SetPreviewer([&](const QString& name) { return name == "ZNANY" ? &preview : nullptr; });
  TKvGUIReport report;
  report.SetReportName("NIEZNANY");
  report.Open();
  report.SetReportName("ZNANY");
  report.Open();
  // NIEZNANY causes the second message. ZNANY adds none and hands the preview widget to OpenForm
  // instead.
  EXPECT_EQ(ui->messages.last(), "Nieprzypisany raport do elemenu menu");
  EXPECT_EQ(ui->messages.size(), 2);
  ASSERT_EQ(rec->forms.size(), 1);
  EXPECT_EQ(rec->forms.first(), &preview);
  TKvGUIReport::SetPreviewer(nullptr);
  KvPageOpener::Install(std::move(previous));
}

TEST(MenuTreeTest, RootIsTheSchemaMenuPart) {
  // The root has to be installed before GUIMenuApp is asked for it, and is freed again at the end.
  KvInstallGUIMenuApp();
  EXPECT_EQ(GUIMenuApp()->Caption(), "Kavrin");
  EXPECT_EQ(GUIMenuApp()->ClassDescription(), "Aplikacja");
  KvFreeGUIMenuApp();
}

}  // namespace
