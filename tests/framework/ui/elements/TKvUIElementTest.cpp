/*
 * Checks the element tree: how changes are reported to the page, which children a container takes,
 * and how elements are moved, found, named, copied and composed. A change made deep in the tree
 * shows up on the enclosing page as its modified flag and, for structural changes, a new guid, so
 * the tests watch those two fields. Whether changes are reported and containment rules applied
 * depends on the designing and loading states, which tests set with a KvSchemaStates object after
 * building their tree. Most trees are made with the group helper, and the containers own what is
 * added to them.
 */
#include "UiTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/elements/KvContainmentRules.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

class ElementTest : public ::testing::Test {
 protected:
  // Assign creates the copies by class name, so the test classes have to be registered before a
  // test copies them.
  void SetUp() override { KvRegisterTestUIClasses(); }
  void TearDown() override { SchemaInstance()->Designed(); }
};

// Adds the group before naming it, so the name is checked against the siblings it will live with.
// The parent owns the result; callers must not free it unless they mean to test that.
TKvUILayoutGroup* group(TKvUIContainer* parent, const QString& name) {
  auto* g = new TKvUILayoutGroup();
  parent->AddElement(g);
  g->SetName(name);
  return g;
}

// Braces and upper-case hex digits are required, in groups of 8-4-4-4-12; a lower-case GUID would
// not match.
const QRegularExpression kGuid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

// ---- change reporting ---------------------------------------------------------

TEST_F(ElementTest, ChangeReportingMatrix) {
  struct Case {
    bool designing, loading, reading;
    TKvElementChangeType kind;
    bool modified, newGuid;
  };
  // A report counts only while designing and neither loading nor reading. Then every kind sets
  // modified, but only ectHard also renews the guid: designing with ectLight gives true, false,
  // while the same ectHard under loading gives false, false.
  const Case cases[] = {
      {true, false, false, ectHard, true, true},    {true, false, false, ectLight, true, false},
      {true, false, false, ectMedium, true, false}, {true, false, false, ectComplex, true, false},
      {true, true, false, ectHard, false, false},   {true, false, true, ectHard, false, false},
      {true, false, true, ectLight, false, false},  {false, false, false, ectHard, false, false},
      {false, false, false, ectLight, false, false}, {false, true, true, ectHard, false, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh page, and the change starts two levels below it, so the report has to
    // climb through inner to be seen.
    TKvUITestPage page;
    auto* inner = group(&page, "Wewn");
    auto* leaf = group(inner, "Lisc");
    // Set only after the tree is built, so that adding and naming the groups does not count as the
    // change under test.
    KvSchemaStates states(c.designing, c.loading);
    const QString before = page.guid;
    // A null page means that no read is in progress for this case.
    KvElementReadScope scope(c.reading ? &page : nullptr);
    leaf->Changed(c.kind);
    SCOPED_TRACE(testing::Message() << c.designing << c.loading << c.reading << int(c.kind));
    EXPECT_EQ(page.modified, c.modified);
    EXPECT_EQ(page.guid != before, c.newGuid);
    if (c.newGuid) {
      EXPECT_TRUE(kGuid.match(page.guid).hasMatch()) << page.guid.toStdString();
    }
  }
}

// The steps share one group and run in order, so a later step sees what earlier ones left. "same
// caption" is a repeat only because "caption" ran just before it.
TEST_F(ElementTest, SettersReportTheirKinds) {
  TKvUITestPage page;
  auto* g = group(&page, "G");
  KvSchemaStates designing(true, false);
  struct Step {
    const char* what;
    std::function<void()> run;
    bool modified, newGuid;
  };
  // Repeating a caption is silent, but repeating a name still sets modified. SetIndex(0) is silent
  // because the only child is already at 0. Removing a group that was never a child still reports
  // a hard change.
  const Step steps[] = {
      {"caption", [&] { g->SetCaption("Nagłówek"); }, true, false},
      {"same caption", [&] { g->SetCaption("Nagłówek"); }, false, false},
      {"same name", [&] { g->SetName("G"); }, true, false},
      {"description", [&] { g->SetDescription("opis"); }, true, false},
      {"enabled", [&] { g->SetEnabled(false); }, true, false},
      {"visible", [&] { g->SetVisible(false); }, true, false},
      {"align horz", [&] { g->SetAlignHorz(KvUi::ahClient); }, true, true},
      {"align vert", [&] { g->SetAlignVert(KvUi::avTop); }, true, true},
      {"index", [&] { g->SetIndex(0); }, false, false},
      {"show border", [&] { g->SetShowBorder(false); }, true, true},
      {"locked", [&] { g->SetLocked(true); }, true, false},
      {"use indent (plain)", [&] { g->SetUseIndent(false); }, false, false},
      {"tab option (plain)", [&] { g->TabbedOptions()->SetMultiLine(true); }, false, false},
      {"tab width", [&] { g->TabbedOptions()->SetTabWidth(40); }, true, false},
      {"offset", [&] { g->Offsets()->SetLeft(3); }, true, false},
      {"remove non-child", [&] { TKvUILayoutGroup stray; g->RemoveElement(&stray); }, true, true},
  };
  for (const Step& s : steps) {
    // Cleared for each step, since the flag would otherwise stay set from the step before. The
    // guid needs no reset because it is compared with its value just before the step.
    page.modified = false;
    const QString before = page.guid;
    s.run();
    EXPECT_EQ(page.modified, s.modified) << s.what;
    EXPECT_EQ(page.guid != before, s.newGuid) << s.what;
  }
}

// ---- containment ------------------------------------------------------------------

TEST_F(ElementTest, ContainmentTable) {
  // Each list is a class name followed by its ancestors, nearest first. The rules work on these
  // names alone, so kinds that have no registered class can be tested too.
  const QStringList layoutGroup{"TKvUILayoutGroup", "TKvUICustomLayoutGroup", "TKvUIContainer", "TKvUIElement"};
  const QStringList page{"TKvUIPage", "TKvUICustomPage", "TKvUICustomLayoutGroup", "TKvUIContainer", "TKvUIElement"};
  const QStringList workCenter{"TKvUIWorkCenter", "TKvUICustomPage", "TKvUICustomLayoutGroup", "TKvUIContainer",
                               "TKvUIElement"};
  const QStringList gridView{"TKvUIGridView", "TKvUICustomGridView", "TKvUICustomView", "TKvUIContainer",
                             "TKvUIElement"};
  const QStringList chart{"TKvUIChartView", "TKvUICustomView", "TKvUIContainer", "TKvUIElement"};
  const QStringList gauge{"TKvUIGauge", "TKvUIContainer", "TKvUIElement"};
  const QStringList scale{"TKvUIGaugeCustomScale", "TKvUICustomView", "TKvUIContainer", "TKvUIElement"};
  const QStringList buttonRow{"TKvUIButtonRow", "TKvUIContainer", "TKvUIElement"};
  const QStringList splitter{"TKvUISplitter", "TKvUIElement"};
  const QStringList separator{"TKvUISeparator", "TKvUIElement"};
  const QStringList label{"TKvUILabel", "TKvUIElement"};
  const QStringList button{"TKvUIButton", "TKvUICustomButton", "TKvUIElement"};
  const QStringList actionButton{"TKvUIActionButton", "TKvUICustomButton", "TKvUIElement"};
  const QStringList barButton{"TKvUIBarButton", "TKvUICustomButton", "TKvUIElement"};
  const QStringList actionBarButton{"TKvUIActionBarButton", "TKvUIBarButton", "TKvUICustomButton", "TKvUIElement"};
  const QStringList barItem{"TKvUIBarItem", "TKvUIElement"};
  const QStringList subItem{"TKvUISubItem", "TKvUIContainer", "TKvUIElement"};
  const QStringList brItem{"TKvUIBRItem", "TKvUIElement"};
  const QStringList brSeparator{"TKvUIButtonRowSeparator", "TKvUIElement"};
  const QStringList brSearch{"TKvUIBRSearch", "TKvUIElement"};
  const QStringList tabSheet{"TKvUITabSheet", "TKvUIContainer", "TKvUIElement"};
  const QStringList pageControl{"TKvUIPageControl", "TKvUIContainer", "TKvUIElement"};
  const QStringList groupBox{"TKvUIGroupBox", "TKvUIContainer", "TKvUIElement"};
  const QStringList timer{"TKvUITimer", "TKvUIElement"};
  const QStringList toolbar{"TKvUIToolbar", "TKvUIContainer", "TKvUIElement"};
  const QStringList popup{"TKvUIPopupMenu", "TKvUIContainer", "TKvUIElement"};

  // child points at one of the lists above, which outlive the loop over the rows.
  struct Row {
    const char* validator;
    const QStringList* child;
    bool accepted;
  };
  const char* LG = "TKvUILayoutGroupValidator";
  const char* BR = "TKvUIButtonRowValidator";
  const char* TS = "TKvUITabSheetValidator";
  const char* GB = "TKvUIGroupBoxValidator";
  const char* PC = "TKvUIPageControlValidator";
  const char* TB = "TKvUIToolbarValidator";
  const char* PM = "TKvUIPopupMenuValidator";
  const char* SI = "TKvUISubItemValidator";
  // A shared ancestor does not settle the matter: the layout group takes a work center but refuses
  // a page, though both descend from TKvUICustomPage, and takes a grid view but refuses a scale,
  // though both descend from TKvUICustomView. Likewise a sub item fits a popup menu but not a
  // toolbar.
  const Row rows[] = {
      {LG, &layoutGroup, true}, {LG, &gridView, true}, {LG, &chart, true}, {LG, &gauge, true},
      {LG, &buttonRow, true}, {LG, &splitter, true}, {LG, &separator, true}, {LG, &label, true},
      {LG, &button, true}, {LG, &actionButton, true}, {LG, &workCenter, true}, {LG, &page, false},
      {LG, &scale, false}, {LG, &tabSheet, false}, {LG, &timer, false}, {LG, &toolbar, false},
      {LG, &brItem, false}, {LG, &pageControl, false},
      {BR, &button, true}, {BR, &actionButton, true}, {BR, &barButton, true}, {BR, &brItem, true},
      {BR, &brSeparator, true}, {BR, &brSearch, true}, {BR, &label, false}, {BR, &barItem, false},
      {TS, &button, true}, {TS, &groupBox, true}, {TS, &gridView, true}, {TS, &buttonRow, true},
      {TS, &actionButton, false}, {TS, &label, false},
      {GB, &buttonRow, true}, {GB, &gridView, true}, {GB, &pageControl, true}, {GB, &button, false},
      {GB, &layoutGroup, false},
      {PC, &tabSheet, true}, {PC, &button, false}, {PC, &groupBox, false}, {PC, &layoutGroup, false},
      {TB, &barItem, true}, {TB, &barButton, true}, {TB, &actionBarButton, true}, {TB, &subItem, false},
      {PM, &barItem, true}, {PM, &barButton, true}, {PM, &subItem, true}, {PM, &label, false},
      {SI, &subItem, true}, {SI, &barButton, true}, {SI, &barItem, true}, {SI, &button, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(KvContainmentRules::Accepts(r.validator, *r.child), r.accepted)
        << r.validator << " <- " << r.child->first().toStdString();
  // An unknown validator refuses even a child that the layout group validator accepts.
  EXPECT_FALSE(KvContainmentRules::Accepts("TKvUINoSuchValidator", layoutGroup));
}

TEST_F(ElementTest, AddElementWhileDesigningChecksTheRules) {
  TKvUITestPage page;
  auto* holder = group(&page, "G");
  KvSchemaStates designing(true, false);
  TKvUITestBareContainer bare;
  // Both containers refuse this element, so it never gets an owner and the test deletes it itself.
  TKvUIElement* plain = new TKvUIElement();
  // A container with only the base validator accepts nothing; nothing changes.
  try {
    bare.AddElement(plain);
    FAIL() << "accepted";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("System nie może dodać elementu [TKvUIElement] do [TKvUITestBareContainer]. Sprawdź "
                             "poprawność tworzonego drzewa i/lub czy utworzono conajmniej jeden walidator dla "
                             "rodzica."));
  }
  // The refusal comes before any change: the list is still empty and the element has no parent.
  EXPECT_EQ(bare.Count(), 0);
  EXPECT_EQ(plain->Parent(), nullptr);
  // A layout group refuses a plain element and accepts a group: new GUID, modified.
  page.modified = false;
  EXPECT_THROW(holder->AddElement(plain), EKvException);
  EXPECT_FALSE(page.modified);
  delete plain;
  const QString before = page.guid;
  auto* inner = new TKvUILayoutGroup();
  // Accepted, so holder owns inner from here on; adding is a hard change and renews the page's
  // guid.
  holder->AddElement(inner);
  EXPECT_EQ(inner->Parent(), holder);
  EXPECT_TRUE(page.modified);
  EXPECT_NE(page.guid, before);
  // Several validators must all agree.
  holder->RegisterValidator(std::make_unique<TKvUIContainerValidator>());
  // The same kind of child was accepted above; the added base validator refuses it, and one
  // refusal is enough.
  EXPECT_FALSE(holder->Validate(new TKvUILayoutGroup(holder)));
}

TEST_F(ElementTest, OutsideTheDesignerOrWhileLoadingNoRuleApplies) {
  // The two ways to switch the rules off: not designing at all, or designing while a schema is
  // loading. The add to bare is the one that throws in the designer.
  for (auto [designing, loading] : {std::pair{false, false}, std::pair{true, true}}) {
    TKvUITestPage page;
    KvSchemaStates states(designing, loading);
    TKvUITestBareContainer bare;
    auto* plain = new TKvUIElement();
    bare.AddElement(plain);
    EXPECT_EQ(bare.Count(), 1);
    EXPECT_EQ(plain->Parent(), &bare);
    auto* p2 = new TKvUIElement();
    page.AddElement(p2);
    // The add succeeds but is not reported either, so loading a page does not mark it as changed.
    EXPECT_FALSE(page.modified);
  }
}

// ---- tree operations -------------------------------------------------------------

TEST_F(ElementTest, AddingAChildOfAnotherContainerMovesIt) {
  TKvUILayoutGroup a, b;
  auto* child = group(&a, "X");
  QPointer<TKvUIElement> watch(child);
  // AddElement takes the child out of a by itself; the caller does not remove it first.
  b.AddElement(child);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(b.Count(), 1);
  // Parent() is the link in the element tree and parent() the QObject owner. Both have to move, or
  // freeing a would destroy a child that b still lists.
  EXPECT_EQ(child->Parent(), &b);
  EXPECT_EQ(child->parent(), &b);  // b owns it now: freeing a leaves it alone
}

TEST_F(ElementTest, IndexMovesInsideTheParentAndBeepsOtherwise) {
  TKvUILayoutGroup g;
  auto* a = group(&g, "A");
  auto* b = group(&g, "B");
  auto* c = group(&g, "C");
  EXPECT_EQ(c->Index(), 2);
  // Moving C from 2 to 0 shifts the others up by one: A, B, C becomes C, A, B.
  c->SetIndex(0);
  EXPECT_EQ(g.GetItem(0), c);
  EXPECT_EQ(g.GetItem(1), a);
  EXPECT_EQ(g.GetItem(2), b);
  c->SetIndex(7);  // beeps, nothing moves
  EXPECT_EQ(c->Index(), 0);
  // An element without a parent has index -1, and setting an index on it has no effect.
  EXPECT_EQ(g.Index(), -1);
  g.SetIndex(1);
  EXPECT_EQ(g.Index(), -1);
}

TEST_F(ElementTest, GetItemAndSetItem) {
  TKvUILayoutGroup g, other;
  group(&g, "A");
  // QPointer turns null when its object is destroyed, which is how the test sees that SetItem
  // frees the replaced child.
  QPointer<TKvUIElement> b = group(&g, "B");
  try {
    // With two children the valid indexes are 0 and 1, so 2 is the first one out of range; the
    // message carries the index asked for.
    g.GetItem(2);
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Indeks listy poza zakresem (2)"));
  }
  EXPECT_THROW(g.GetChild(-1), EKvError);
  // The new child leaves its old container and takes the freed child's place.
  auto* moved = group(&other, "M");
  // Replaces rather than inserts: B is freed, M takes index 1 and the count stays at 2.
  g.SetItem(1, moved);
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(g.GetItem(1), moved);
  EXPECT_EQ(moved->Parent(), &g);
  EXPECT_EQ(moved->parent(), &g);
  EXPECT_EQ(other.Count(), 0);
  // Without the check for the same object, SetItem would free the very child it is about to store.
  g.SetItem(1, moved);  // same object: nothing
  EXPECT_EQ(g.Count(), 2);
  EXPECT_THROW(g.SetItem(5, new TKvUILayoutGroup(&other)), EKvError);
}

TEST_F(ElementTest, FreeingAChildFromOutsideTakesItOutOfTheList) {
  TKvUILayoutGroup g;
  auto* a = group(&g, "A");
  // The parent has to drop its entry when the child dies, otherwise the list would keep a dangling
  // pointer.
  delete a;
  EXPECT_EQ(g.Count(), 0);
}

TEST_F(ElementTest, FindElementByName) {
  TKvUILayoutGroup root;
  auto* a = group(&root, "Alfa");
  auto* b = group(a, "Beta");
  auto* unnamed = group(&root, "");
  auto* pl = group(&root, "Zolw_9");
  // Beta is a grandchild, so the search goes below the direct children, and it ignores ASCII case.
  EXPECT_EQ(root.FindElementByName("BETA"), b);
  EXPECT_EQ(root.FindElementByName("alfa"), a);
  // An empty name is searched for like any other and finds the unnamed child. FindElement returns
  // null on a miss, where FindElementByName throws.
  EXPECT_EQ(root.FindElement(""), unnamed);
  EXPECT_EQ(root.FindElement("zOLW_9"), pl);
  EXPECT_EQ(root.FindElement("Żolw_9"), nullptr);  // only ASCII letters fold
  root.SetName("Root");
  EXPECT_EQ(root.FindElement("Root"), nullptr);  // the start is never a match
  try {
    root.FindElementByName("Brak");
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono elementu GUI [Brak]"));
  }
  // The class test accepts ancestors, so a TKvUILayoutGroup matches here. root would match as well
  // but is the start of the search, so its first child is returned.
  EXPECT_EQ(root.FindElementByClass("TKvUICustomLayoutGroup"), a);
  // b is itself a container but has no children, and the start does not count.
  EXPECT_EQ(b->FindElementByClass("TKvUIContainer"), nullptr);
  EXPECT_EQ(TKvUIElement::FindRootElement(b), &root);
}

TEST_F(ElementTest, RootStopsAtThePage) {
  TKvUILayoutGroup outer;
  auto* page = new TKvUITestPage();
  outer.AddElement(page);
  auto* g = group(page, "G");
  // The page sits inside outer, yet Root returns the page: the climb ends at the nearest page, not
  // at the topmost element.
  EXPECT_EQ(g->Root(), page);
}

TEST_F(ElementTest, NamesAreIdentifiersUniqueAmongSiblings) {
  TKvUILayoutGroup g;
  auto* a = group(&g, "A");
  auto* b = group(&g, "B");
  // One case for each broken rule: a leading digit, a space, a letter outside ASCII and a hyphen.
  for (const char* bad : {"1abc", "a b", "ą", "x-y"}) {
    try {
      b->SetName(bad);
      FAIL() << bad;
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("\"%1\" nie jest poprawną nazwą elementu").arg(QString::fromUtf8(bad)));
    }
    // The name is checked before it is stored, so a refused one leaves the old name in place.
    EXPECT_EQ(b->Name(), "B");
  }
  try {
    // "a" clashes with the sibling "A" because names are compared without regard to case, as in
    // the searches.
    b->SetName("a");
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Element o nazwie a już istnieje"));
  }
  EXPECT_EQ(b->Name(), "B");
  // An underscore may come first, and digits are allowed after the first character.
  b->SetName("_b2");
  EXPECT_EQ(b->Name(), "_b2");
  a->SetName("");
  b->SetName("");  // empty names may repeat
}

TEST_F(ElementTest, AssignClonesTheSubtreeByRegisteredClass) {
  TKvUILayoutGroup src;
  src.SetName("Src");
  src.SetCaption("Dane");
  src.SetAlignHorz(KvUi::ahClient);
  src.SetDescription("opis");
  src.SetEnabled(false);
  auto* a = group(&src, "A");
  a->SetLayoutDirection(KvUi::ldHorizontal);
  group(a, "A1");
  auto* bare = new TKvUITestBareContainer();
  src.AddElement(bare);

  TKvUILayoutGroup copy;
  // Already there before the copy, to show that Assign appends children: 1 existing plus 2 copied
  // makes the 3 expected below.
  group(&copy, "Existing");
  // Between BeginCopy and EndCopy the assigned element gets the COPY_ prefix. Its children keep
  // their names, as "A" and "A1" show, and an Assign outside the bracket copies the name
  // unchanged.
  copy.BeginCopy();
  copy.Assign(&src);
  copy.EndCopy();
  EXPECT_EQ(copy.Name(), "COPY_Src");
  EXPECT_EQ(copy.Caption(), "Dane");
  EXPECT_EQ(copy.CaptionOptions()->Text(), "Dane");
  EXPECT_EQ(copy.AlignHorz(), KvUi::ahClient);
  EXPECT_EQ(copy.Description(), "opis");
  EXPECT_FALSE(copy.Enabled());
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetItem(0)->Name(), "Existing");
  auto* a2 = qobject_cast<TKvUILayoutGroup*>(copy.GetItem(1));
  ASSERT_TRUE(a2);
  // The children are new objects, so the source keeps its own subtree.
  EXPECT_NE(a2, a);
  EXPECT_EQ(a2->Name(), "A");
  EXPECT_EQ(a2->LayoutDirection(), KvUi::ldHorizontal);
  EXPECT_EQ(a2->GetItem(0)->Name(), "A1");
  // The clone has the exact class of its source, not just that of a common base.
  EXPECT_EQ(qstrcmp(copy.GetItem(2)->metaObject()->className(), "TKvUITestBareContainer"), 0);

  TKvUILayoutGroup plain;
  plain.Assign(&src);
  EXPECT_EQ(plain.Name(), "Src");
}

TEST_F(ElementTest, AssignOfAnUnregisteredClassFails) {
  TKvUILayoutGroup src;
  TKvUILayoutGroup copy;
  // The order matters: with the registered child first, a count of 1 after the exception shows
  // that finished copies are not rolled back.
  src.AddElement(new TKvUITestBareContainer());  // registered: copied
  src.AddElement(new TKvUITestUnregistered());   // found by no name
  EXPECT_THROW(copy.Assign(&src), EKvClassNotFound);
  // What was copied before the unknown class stays; nothing stands for it.
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_STREQ(copy.GetItem(0)->metaObject()->className(), "TKvUITestBareContainer");
}

TEST_F(ElementTest, AnElementCannotHoldItselfOrAnAncestor) {
  TKvUILayoutGroup root;
  auto* middle = group(&root, "Srodek");
  auto* inner = group(middle, "Wnetrze");
  // The same text that a validator's refusal gives, so callers see one kind of error for both.
  const QString refusal = QStringLiteral(
      "System nie może dodać elementu [TKvUILayoutGroup] do [TKvUILayoutGroup]. Sprawdź poprawność tworzonego drzewa "
      "i/lub czy utworzono conajmniej jeden walidator dla rodzica.");
  // Tries inner in itself, then its own parent inside it. Either would close a loop in the parent
  // chain, and a walk up to the root would never end. The casts give both entries one type for the
  // list.
  for (TKvUIElement* ancestor : {static_cast<TKvUIElement*>(inner), static_cast<TKvUIElement*>(middle)}) {
    try {
      inner->AddElement(ancestor);
      FAIL() << "accepted " << ancestor->Name().toStdString();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), refusal);
    }
  }
  auto* leaf = group(inner, "Lisc");
  // The refusal must come before the old child is freed; leaf is still alive and in place
  // afterwards.
  EXPECT_THROW(inner->SetItem(0, middle), EKvException);
  // The tree is as it was.
  EXPECT_EQ(inner->GetItem(0), leaf);
  EXPECT_EQ(middle->Parent(), &root);
  EXPECT_EQ(inner->Parent(), middle);
  EXPECT_EQ(root.Count(), 1);
}

TEST_F(ElementTest, ComposeVisitsTheChildrenCountedAtTheStart) {
  // A child that adds a sibling while composing: the new one is not composed in this pass.
  class Growing : public TKvUIElement {
   public:
    int composed = 0;
    QObject* Compose(QObject* owner) override {
      ++composed;
      // The limit of 3 stops the growth should new siblings be composed after all. Expected is 1
      // child at the start, 1 added, and a final count of 2; a loop that read the count again
      // would reach 3.
      if (Parent() && Parent()->Count() < 3) Parent()->AddElement(new Growing());
      return TKvUIElement::Compose(owner);
    }
  };
  TKvUITestBareContainer c;
  auto* g = new Growing();
  c.AddElement(g);
  c.Compose(nullptr);
  EXPECT_EQ(g->composed, 1);
  ASSERT_EQ(c.Count(), 2);
  // Growing has no Q_OBJECT, so qobject_cast cannot be used; the static cast holds because only
  // Growing objects are added to c.
  EXPECT_EQ(static_cast<Growing*>(c.GetItem(1))->composed, 0);
}

TEST_F(ElementTest, CountOfAPlainElementIsMinusOne) {
  TKvUIElement e;
  // -1 tells an element that cannot hold children from an empty container, which gives 0. A loop
  // up to Count() runs zero times for both.
  EXPECT_EQ(e.Count(), -1);
  TKvUILayoutGroup g;
  EXPECT_EQ(g.Count(), 0);
}

}  // namespace
