/*
 * Exercises a layout group element from two sides: how its properties behave when set, masked or
 * assigned, and how it is written to XML and read back. The tests build small trees of groups,
 * change them through their option objects and compare getters, page flags or exact XML text. Two
 * kinds of state decide many results: the shared schema's designing and loading states, and the
 * read scope opened on a tree's root. A change made while designing, outside loading and outside a
 * read scope, counts as the designer's own edit, which is when rules are enforced and side effects
 * on the border and page GUID occur.
 */
#include "UiTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "platform/base/meta/KvMetaInfo.h"

#include <gtest/gtest.h>

namespace {

// Registration comes before each test because stored XML names element classes in its Type
// attributes. TearDown switches designing off on the shared schema instance, so a test that left
// it on does not affect the next. It does not end loading; a test that starts loading has to end
// it itself.
class LayoutGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { KvRegisterTestUIClasses(); }
  void TearDown() override { SchemaInstance()->Designed(); }
};

// The declared default of every published option, as stored text.
TEST_F(LayoutGroupTest, DeclaredDefaultsMatchTheConstructedValues) {
  TKvUILayoutGroup g;
  struct Row {
    QObject* object;
    const char* property;
    const char* declared;
  };
  // Each row names the object that holds the property, which may be one of the group's option
  // objects rather than the group. The text must be in stored form, so sets are written in
  // brackets with comma-separated names.
  const Row rows[] = {
      {&g, "AlignHorz", "ahParentManaged"}, {&g, "AlignVert", "avParentManaged"}, {&g, "Expanded", "True"},
      {&g, "Hidden", "False"}, {&g, "LayoutDirection", "ldVertical"}, {&g, "Locked", "False"},
      {&g, "ShowBorder", "True"}, {&g, "UseIndent", "True"}, {&g, "Visible", "True"}, {&g, "Enabled", "True"},
      {g.CaptionOptions(), "AlignHorz", "taLeftJustify"}, {g.CaptionOptions(), "AlignVert", "tavTop"},
      {g.CaptionOptions(), "ImageIndex", "-1"}, {g.CaptionOptions(), "Layout", "clTop"},
      {g.CaptionOptions(), "ShowAccelChar", "True"}, {g.CaptionOptions(), "Visible", "True"},
      {g.CaptionOptions(), "VisibleElements", "[cveImage,cveText]"},
      {g.ButtonOptions(), "Alignment", "gbaRight"}, {g.ButtonOptions(), "DefaultHeight", "16"},
      {g.ButtonOptions(), "DefaultWidth", "16"}, {g.ButtonOptions(), "ShowExpandButton", "False"},
      {g.ButtonOptions(), "Visible", "True"},
      {g.TabbedOptions(), "CloseButtonMode", "cbmNone"}, {g.TabbedOptions(), "HideTabs", "False"},
      {g.TabbedOptions(), "HotTrack", "False"}, {g.TabbedOptions(), "ImageBorder", "0"},
      {g.TabbedOptions(), "MultiLine", "False"}, {g.TabbedOptions(), "NavigatorPosition", "npRightTop"},
      {g.TabbedOptions(), "Options",
       "[pcoAlwaysShowGoDialogButton,pcoGradient,pcoGradientClientArea,pcoRedrawOnResize]"},
      {g.TabbedOptions(), "RaggedRight", "False"}, {g.TabbedOptions(), "Rotate", "False"},
      {g.TabbedOptions(), "RotatedTabsMaxWidth", "0"}, {g.TabbedOptions(), "ScrollOpposite", "False"},
      {g.TabbedOptions(), "ShowFrame", "False"}, {g.TabbedOptions(), "TabCaptionAlignment", "taCenter"},
      {g.TabbedOptions(), "TabHeight", "0"}, {g.TabbedOptions(), "TabPosition", "tpTop"},
      {g.TabbedOptions(), "TabWidth", "0"},
      {g.SizeOptions(), "Height", "0"}, {g.SizeOptions(), "SizableHorz", "False"},
      {g.SizeOptions(), "SizableVert", "False"}, {g.SizeOptions(), "Width", "0"},
      {g.CustomizeOptions(), "CanDragDrop", "False"}, {g.CustomizeOptions(), "ItemVisibility", "False"},
  };
  for (const Row& r : rows) {
    const KvPropInfo* p = KvMetaInfo::Find(r.object->metaObject(), r.property);
    // A misspelled or unpublished property gives null here, and the lines below dereference p, so
    // the test has to stop.
    ASSERT_TRUE(p) << r.property;
    EXPECT_TRUE(p->hasDefault) << r.property;
    EXPECT_EQ(p->defaultText, QString::fromLatin1(r.declared)) << r.property;
    // The declared text and the constructed value must agree because the writer leaves out values
    // equal to their default. If the constructor set DefaultWidth to 20 while 16 stayed declared,
    // a group storing 16 would omit it and come back with 20.
    EXPECT_FALSE(KvMetaInfo::DiffersFromDefault(*p, r.object)) << r.object->metaObject()->className() << "."
                                                               << r.property;
  }
  // The set is pinned as a number as well as by name. 177 is 128 + 32 + 16 + 1, four bits for the
  // four names in the declared text, so moving an option to another bit fails here even if the
  // names still match.
  EXPECT_EQ(int(g.TabbedOptions()->Options().toInt()), 177);
  // Offsets have no declared defaults: a stored offsets object stores all four.
  EXPECT_FALSE(KvMetaInfo::Find(g.Offsets()->metaObject(), "Left")->hasDefault);
}

// ShowBorder() reports the effective border, which is off while the group is hidden, whereas
// BorderFlag() reports the flag kept underneath. Hiding must leave that flag alone, or showing the
// group again could not bring the border back.
TEST_F(LayoutGroupTest, HiddenMasksTheBorder) {
  TKvUILayoutGroup g;
  g.SetHidden(true);
  EXPECT_FALSE(g.ShowBorder());
  EXPECT_TRUE(g.BorderFlag());
  g.SetHidden(false);
  EXPECT_TRUE(g.ShowBorder());
}

// The caption can be reached through the group and through its caption options, and a write on
// either side must be readable on the other. The group is placed in a page because the modified
// flag being checked lives on the page root.
TEST_F(LayoutGroupTest, CaptionAndCaptionTextStayEqual) {
  TKvUITestPage page;
  auto* g = new TKvUILayoutGroup();
  page.AddElement(g);
  KvSchemaStates designing(true, false);
  g->SetCaption("Adres");
  EXPECT_EQ(g->CaptionOptions()->Text(), "Adres");
  EXPECT_TRUE(page.modified);
  page.modified = false;
  g->CaptionOptions()->SetText("Kontakt");
  EXPECT_EQ(g->Caption(), "Kontakt");
  EXPECT_TRUE(page.modified);
  page.modified = false;
  // Both setters get the value that is already there. Neither may mark the page modified, which
  // also shows that the two sides do not keep triggering each other.
  g->CaptionOptions()->SetText("Kontakt");
  g->SetCaption("Kontakt");
  EXPECT_FALSE(page.modified);
}

// Only the first row is an edit by the designer: the border goes off and the page gets a new GUID.
// In the other rows the border and GUID must survive, since a stored tabbed group with a border
// would otherwise change merely by being loaded.
TEST_F(LayoutGroupTest, GoingTabbedDropsTheBorderOnlyForTheDesignersOwnEdit) {
  struct Case {
    bool designing, loading, reading, borderAfter, newGuid;
  };
  const Case cases[] = {
      {true, false, false, false, true},
      {true, true, false, true, false},   // the page is being loaded
      {true, false, true, true, false},   // the page is being read
      {false, false, false, true, false}, // at run time
  };
  for (const Case& c : cases) {
    TKvUITestPage page;
    auto* g = new TKvUILayoutGroup();
    page.AddElement(g);
    KvSchemaStates states(c.designing, c.loading);
    // A null root stands for no read scope. The scope and the states are declared after the page,
    // so they end before it is destroyed and each row starts from a clean schema state.
    KvElementReadScope scope(c.reading ? &page : nullptr);
    // Taken after AddElement, so the comparison below covers only what SetLayoutDirection does to
    // the GUID.
    const QString before = page.guid;
    g->SetLayoutDirection(KvUi::ldTabbed);
    EXPECT_EQ(g->ShowBorder(), c.borderAfter) << c.designing << c.loading << c.reading;
    EXPECT_EQ(page.guid != before, c.newGuid);
  }
}

// The values set on the source differ from the declared defaults, so a property that Assign skips
// shows up as a default on the target; a skipped DefaultHeight would read 16 instead of 20. The
// border is the special case: the source is hidden, so copying the result of ShowBorder() would
// wrongly turn the target's flag off.
TEST_F(LayoutGroupTest, OptionAssignCopiesEverything) {
  TKvUILayoutGroup a, b;
  a.SetHidden(true);
  a.SetExpanded(false);
  a.SetLocked(true);
  a.SetUseIndent(false);
  a.SetLayoutDirection(KvUi::ldHorizontal);
  a.CaptionOptions()->SetLayout(KvUi::clLeft);
  a.CaptionOptions()->SetImageIndex(4);
  a.CaptionOptions()->SetVisibleElements(KvUi::cveText);
  a.ButtonOptions()->SetDefaultHeight(20);
  a.ButtonOptions()->SetAlignment(KvUi::gbaLeft);
  a.ButtonOptions()->Buttons()->Add();
  a.TabbedOptions()->SetOptions(KvUi::pcoGoDialog);
  a.TabbedOptions()->SetTabPosition(KvUi::tpLeft);
  // A negative width is kept as it is; neither the setter nor Assign clamps it to zero.
  a.TabbedOptions()->SetTabWidth(-3);
  a.SizeOptions()->SetWidth(120);
  a.CustomizeOptions()->SetItemVisibility(true);
  a.Offsets()->SetTop(5);
  b.Assign(&a);
  EXPECT_TRUE(b.Hidden());
  EXPECT_FALSE(b.Expanded());
  EXPECT_TRUE(b.Locked());
  EXPECT_FALSE(b.UseIndent());
  EXPECT_TRUE(b.BorderFlag());  // the hidden source's border comes along
  EXPECT_EQ(b.LayoutDirection(), KvUi::ldHorizontal);
  EXPECT_EQ(b.CaptionOptions()->Layout(), KvUi::clLeft);
  EXPECT_EQ(b.CaptionOptions()->ImageIndex(), 4);
  EXPECT_EQ(b.CaptionOptions()->VisibleElements(), KvUi::TdxCaptionOptionsVisibleElements(KvUi::cveText));
  EXPECT_EQ(b.ButtonOptions()->DefaultHeight(), 20u);
  EXPECT_EQ(b.ButtonOptions()->Alignment(), KvUi::gbaLeft);
  EXPECT_EQ(b.ButtonOptions()->Buttons()->Count(), 0);  // buttons are not copied
  EXPECT_EQ(b.TabbedOptions()->Options(), KvUi::TcxPCOptions(KvUi::pcoGoDialog));
  EXPECT_EQ(b.TabbedOptions()->TabPosition(), KvUi::tpLeft);
  EXPECT_EQ(b.TabbedOptions()->TabWidth(), -3);
  EXPECT_EQ(b.SizeOptions()->Width(), 120);
  EXPECT_TRUE(b.CustomizeOptions()->ItemVisibility());
  EXPECT_EQ(b.Offsets()->Top(), 5);
}

// ---- stored form -----------------------------------------------------------------

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Option objects are written as elements even when nothing in them differs from its default, and
// so is the button list. Offsets are the exception: while all four are zero the whole object is
// left out. Properties come in alphabetical order, and since the full text is compared, a new
// published property without a matching default breaks this test.
TEST_F(LayoutGroupTest, DefaultsWriteNothingButTheNonDefaults) {
  TKvUILayoutGroup g;
  g.SetName("Pusta");
  TKvXMLStreamer streamer;
  EXPECT_EQ(streamer.ToXml(&g).toStdString(),
            (kDecl + "<Root><ButtonOptions Type=\"TKvUILayoutGroupButtonOptions\">"
                    "<Buttons Type=\"TKvLayoutGroupButtons\"/></ButtonOptions>"
                    "<CaptionOptions Type=\"TKvUILayoutGroupCaptionOptions\"/>"
                    "<CustomizeOptions Type=\"TKvUILayoutGroupCustomizationOptions\"/>"
                    "<Name>Pusta</Name><SizeOptions Type=\"TKvUILayoutGroupSizeOptions\"/>"
                    "<TabbedOptions Type=\"TKvUILayoutGroupTabbedOptions\"/></Root>").toStdString());
}

// The tree has three levels: the page Klienci holds the tabbed group Zakladki, which holds Dane
// and Adres. Each group carries a few non-default values of different kinds, so that numbers,
// sets, booleans, non-ASCII text and nested collections all pass through the XML.
TEST_F(LayoutGroupTest, PageRoundTripThroughTheStreamer) {
  TKvUILayoutGroup page;
  page.SetName("Klienci");
  page.SetLayoutDirection(KvUi::ldHorizontal);
  auto* tabs = new TKvUILayoutGroup();
  page.AddElement(tabs);
  tabs->SetName("Zakladki");
  tabs->SetLayoutDirection(KvUi::ldTabbed);
  tabs->SetAlignHorz(KvUi::ahClient);
  tabs->TabbedOptions()->SetTabPosition(KvUi::tpBottom);
  // One option is added to the default set. The stored text must then list the whole set, all five
  // names, and not just the added one.
  tabs->TabbedOptions()->SetOptions(tabs->TabbedOptions()->Options() | KvUi::pcoSort);
  tabs->Offsets()->SetLeft(4);
  auto* first = new TKvUILayoutGroup();
  tabs->AddElement(first);
  first->SetName("Dane");
  first->SetCaption("Dane ogólne");
  first->SetHidden(true);
  first->SetVisible(false);
  first->ButtonOptions()->SetShowExpandButton(true);
  first->ButtonOptions()->Buttons()->Add();
  auto* second = new TKvUILayoutGroup();
  tabs->AddElement(second);
  second->SetName("Adres");
  second->SizeOptions()->SetWidth(300);

  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&page);
  EXPECT_TRUE(xml.contains("<Offsets Type=\"TKvUILayoutGroupOffsets\"><Bottom>0</Bottom><Left>4</Left>"
                           "<Right>0</Right><Top>0</Top></Offsets>"))
      << xml.toStdString();
  EXPECT_TRUE(xml.contains("<Elements Type=\"TKvUIElements\"><Item0 Type=\"TKvUILayoutGroup\">")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<Options>[pcoAlwaysShowGoDialogButton,pcoGradient,pcoGradientClientArea,"
                           "pcoRedrawOnResize,pcoSort]</Options>"));
  EXPECT_EQ(xml.count("<Offsets"), 1);  // zero offsets are not stored
  EXPECT_FALSE(xml.contains("<ShowBorder>"));  // the hidden group keeps its border flag

  TKvUILayoutGroup back;
  {
    // Marks the tree under back as being read, not edited, until the block ends. The checks after
    // it run on a finished tree.
    KvElementReadScope reading(&back);
    streamer.FromXml(&back, xml);
  }
  // Writing the restored tree must give the same bytes, which catches a lost or altered property
  // even if no check below looks at it.
  EXPECT_EQ(streamer.ToXml(&back), xml);
  EXPECT_EQ(back.Name(), "Klienci");
  auto* t = qobject_cast<TKvUILayoutGroup*>(back.FindElementByName("Zakladki"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Parent(), &back);
  EXPECT_EQ(t->LayoutDirection(), KvUi::ldTabbed);
  EXPECT_EQ(t->TabbedOptions()->TabPosition(), KvUi::tpBottom);
  EXPECT_EQ(t->Offsets()->Left(), 4);
  ASSERT_EQ(t->Count(), 2);
  // Children must come back in their stored order, Dane first and Adres second, since they are
  // fetched by index here.
  auto* d = qobject_cast<TKvUILayoutGroup*>(t->GetItem(0));
  EXPECT_EQ(d->Caption(), "Dane ogólne");
  EXPECT_TRUE(d->Hidden());
  EXPECT_TRUE(d->BorderFlag());
  EXPECT_FALSE(d->Visible());
  // Buttons are stored and read back, although Assign does not copy them between groups.
  EXPECT_EQ(d->ButtonOptions()->Buttons()->Count(), 1);
  EXPECT_EQ(qobject_cast<TKvUILayoutGroup*>(t->GetItem(1))->SizeOptions()->Width(), 300);
}

// The same XML is loaded three ways while designing. Without a scope the container's rules apply
// and the load throws; inside a read scope, or while the schema is loading, the element is
// accepted. Otherwise an old page that breaks a rule could not be opened at all.
TEST_F(LayoutGroupTest, AStoredPageBreakingTheRulesStillLoadsInTheDesigner) {
  // A plain element inside a layout group: no rule accepts it.
  const QByteArray xml = kDecl +
                         "<Root><Elements Type=\"TKvUIElements\"><Item0 Type=\"TKvUIElement\"><Name>Obcy</Name>"
                         "</Item0></Elements><Name>Strona</Name></Root>";
  KvSchemaStates designing(true, false);
  TKvXMLStreamer streamer;
  {
    TKvUILayoutGroup refused;
    EXPECT_THROW(streamer.FromXml(&refused, xml), EKvException);  // an edit, not a read
  }
  TKvUITestPage page;
  {
    KvElementReadScope reading(&page);
    streamer.FromXml(&page, xml);
  }
  ASSERT_EQ(page.Count(), 1);
  EXPECT_EQ(page.GetItem(0)->Name(), "Obcy");
  // Reading must not look like an edit, so the page stays unmodified.
  EXPECT_FALSE(page.modified);
  // While the schema loads, the same holds without a read scope.
  TKvUITestPage loaded;
  // The start and end calls must be paired, because the loading state belongs to the shared schema
  // and would carry over into later tests.
  SchemaInstance()->StartLoading();
  streamer.FromXml(&loaded, xml);
  SchemaInstance()->EndLoading();
  EXPECT_EQ(loaded.Count(), 1);
}

}  // namespace
