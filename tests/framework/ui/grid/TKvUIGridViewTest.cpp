// The grid view definition without a database: its stored form, the setter
// rules, copying, containment and what composing refuses.

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/elements/TKvUILayoutGroup.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// Designing (not loading) for the life of the scope.
class Designing {
 public:
  // The designing state belongs to the one shared schema, not to a view, so it affects every view
  // that asks for it. The destructor ends it also when a failed ASSERT leaves the test early;
  // otherwise later tests would run as if designing.
  Designing() { SchemaInstance()->StartDesigning(); }
  ~Designing() { SchemaInstance()->Designed(); }
};

// Values equal to their defaults are left out of the stored form. A changed default would
// therefore alter the meaning of pages already stored, which is why the getters are checked next
// to the absent tags.
TEST(TKvUIGridView, ANewViewStoresOnlyItsGuidAndTheFiveEmptyOptionObjects) {
  TKvUIGridView view;
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&view);
  EXPECT_TRUE(xml.contains("<GUID>" + view.GUID().toUtf8() + "</GUID>")) << xml.constData();
  for (const char* option : {"OptionsBehavior", "OptionsCustomize", "OptionsData", "OptionsSelection", "OptionsView"}) {
    // The tag is left open at the end so that it also matches when attributes follow the name.
    const QByteArray open = QByteArray("<") + option;
    EXPECT_TRUE(xml.contains(open)) << option << "\n" << xml.constData();
    // Each holds nothing: it closes right after it opens.
    const int at = xml.indexOf(open);
    // Both spellings of an empty element pass. In <A></A> the closing tag starts one place after
    // the first '>', so close equals end + 1; in <A/> the character before that '>' is a slash.
    const int close = xml.indexOf(QByteArray("</") + option + ">", at);
    const int end = xml.indexOf('>', at);
    EXPECT_TRUE(close == end + 1 || xml.at(end - 1) == '/') << option << "\n" << xml.constData();
  }
  // "<Fields" has no closing bracket, so it rules out the element with attributes as well.
  for (const char* absent : {"<GridMode>", "<DetailInSQLMode>", "<SmartRefresh>", "<PopupMenu>", "<CanValidate>",
                             "<ReadOnly>", "<AlignVert>", "<Dataset>", "<DragAndDropFiles>", "<Fields"})
    EXPECT_FALSE(xml.contains(absent)) << absent << "\n" << xml.constData();
  EXPECT_TRUE(view.CanValidate());
  EXPECT_EQ(view.AlignVert(), KvUi::avClient);
  EXPECT_TRUE(view.GridMode());
  EXPECT_TRUE(view.ReadOnly());
}

TEST(TKvUIGridView, GridModeAndTheTwoModesThatNeedItOffExcludeEachOther) {
  TKvUIGridView view;
  TKvXMLStreamer streamer;
  // Grid mode is on in a new view, so it is switched off before the detail mode is set.
  view.SetGridMode(false);
  view.SetDetailInSQLMode(true);
  QByteArray xml = streamer.ToXml(&view);
  EXPECT_TRUE(xml.contains("<GridMode>False</GridMode>"));
  EXPECT_TRUE(xml.contains("<DetailInSQLMode>True</DetailInSQLMode>"));
  // Turning grid mode on clears the detail mode. Both are then back at their defaults, so neither
  // tag is written any more.
  view.SetGridMode(true);
  EXPECT_FALSE(view.DetailInSQLMode());
  xml = streamer.ToXml(&view);
  EXPECT_FALSE(xml.contains("<GridMode>"));
  EXPECT_FALSE(xml.contains("<DetailInSQLMode>"));
  // Here grid mode is still on: setting smart refresh switches it off by itself, and the exclusion
  // works from either side.
  view.SetSmartRefresh(true);
  EXPECT_FALSE(view.GridMode());
  view.SetGridMode(true);
  EXPECT_FALSE(view.SmartRefresh());
}

TEST(TKvUIGridView, EditingOptionsMakeTheViewEditableOnlyWhileDesigning) {
  struct Case {
    const char* name;
    // A pointer to the setter lets one loop run the same checks for all four options.
    void (TKvUIGridViewOptionsData::*set)(bool);
    bool cellSelect;
  };
  // Deleting works on whole records, so it lifts read-only but leaves cell selection off; the
  // other three also turn cell selection on.
  const Case cases[] = {{"Editing", &TKvUIGridViewOptionsData::SetEditing, true},
                        {"Appending", &TKvUIGridViewOptionsData::SetAppending, true},
                        {"Inserting", &TKvUIGridViewOptionsData::SetInserting, true},
                        {"Deleting", &TKvUIGridViewOptionsData::SetDeleting, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The runtime view has to be done with before Designing is created below, because the state
      // is shared.
      TKvUIGridView runtime;
      (runtime.OptionsData()->*c.set)(true);
      EXPECT_TRUE(runtime.ReadOnly());
      EXPECT_FALSE(runtime.OptionsSelection()->CellSelect());
    }
    // Lives to the end of the loop body, so the next case starts outside designing again.
    Designing designing;
    TKvUIGridView designed;
    (designed.OptionsData()->*c.set)(true);
    EXPECT_FALSE(designed.ReadOnly());
    EXPECT_EQ(designed.OptionsSelection()->CellSelect(), c.cellSelect);
  }
}

TEST(TKvUIGridView, MassChangingAlwaysTurnsMultiSelectOn) {
  TKvUIGridView view;
  // No Designing here: unlike the editing options above, this side effect also happens at run
  // time.
  view.OptionsData()->SetMassChanging(true);
  EXPECT_TRUE(view.OptionsSelection()->MultiSelect());
}

TEST(TKvUIGridView, AHardChangeWhileDesigningRenewsTheGuid) {
  TKvUIGridView view;
  const QString guid = view.GUID();
  // Outside designing even the hard change keeps the GUID, so a view in use keeps its identity.
  view.Changed(ectHard);
  EXPECT_EQ(view.GUID(), guid);  // not designing
  Designing designing;
  view.Changed(ectLight);
  EXPECT_EQ(view.GUID(), guid);
  // While designing, a light change keeps the GUID and a medium one already renews it.
  view.Changed(ectMedium);
  EXPECT_NE(view.GUID(), guid);
}

TEST(TKvUIGridView, StoredOptionsAndTheDoubleClickLinkReadBack) {
  TKvUIGridView view;
  view.SetName(QStringLiteral("Zamowienia"));
  view.SetDataset(QStringLiteral("Zamowienia"));
  // The options set here differ from their defaults; a default value would not be written and the
  // search for its tag would fail.
  view.OptionsView()->SetGridLines(KvGridUi::glHorizontal);
  view.OptionsView()->SetScrollBars(KvGridUi::ssVertical);
  view.OptionsView()->SetShowEditButtons(KvGridUi::gsebAlways);
  view.OptionsBehavior()->SetEditAutoHeight(KvGridUi::eahRow);
  view.OptionsBehavior()->SetDefaultSaveSortingOnExit(false);
  view.OptionsCustomize()->SetDataRowFixing(false);
  view.OptionsSelection()->SetInvertSelect(false);
  view.SetPopupMenu(true);
  view.SetPopupMenuElement(QStringLiteral("pmZamowienia"));
  // Takes whichever link class is registered first, so the test depends on no particular one. At
  // least one must be registered, as first() needs a list that is not empty.
  const QString linkClass = PageLinkClasses().Classes().first().className();
  // Setting the class name creates the link object, so it has to come before the description is
  // set on that object.
  view.OptionsBehavior()->SetDblClickLinkClassName(linkClass);
  ASSERT_NE(view.OptionsBehavior()->DblClickPageLink(), nullptr);
  view.OptionsBehavior()->DblClickPageLink()->SetDescription(QStringLiteral("Otwórz zamówienie"));
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&view);
  for (const char* present :
       {"<GridLines>glHorizontal</GridLines>", "<ScrollBars>ssVertical</ScrollBars>",
        "<ShowEditButtons>gsebAlways</ShowEditButtons>", "<EditAutoHeight>eahRow</EditAutoHeight>",
        "<DefaultSaveSortingOnExit>False</DefaultSaveSortingOnExit>", "<DataRowFixing>False</DataRowFixing>",
        "<InvertSelect>False</InvertSelect>", "<PopupMenu>True</PopupMenu>",
        "<PopupMenuElement>pmZamowienia</PopupMenuElement>", "<Dataset>Zamowienia</Dataset>",
        "<DblClickLinkClassName>"})
    EXPECT_TRUE(xml.contains(present)) << present << "\n" << xml.constData();
  TKvUIGridView copy;
  // Reading has to bring back the link object from its class name as well as the description held
  // inside it.
  streamer.FromXml(&copy, xml);
  EXPECT_EQ(copy.OptionsView()->GridLines(), KvGridUi::glHorizontal);
  EXPECT_EQ(copy.OptionsView()->ScrollBars(), KvGridUi::ssVertical);
  EXPECT_EQ(copy.OptionsBehavior()->EditAutoHeight(), KvGridUi::eahRow);
  EXPECT_FALSE(copy.OptionsCustomize()->DataRowFixing());
  EXPECT_EQ(copy.PopupMenuElement(), QStringLiteral("pmZamowienia"));
  // A new view has a GUID of its own; reading replaces it with the stored one.
  EXPECT_EQ(copy.GUID(), view.GUID());
  ASSERT_NE(copy.OptionsBehavior()->DblClickPageLink(), nullptr);
  EXPECT_EQ(copy.OptionsBehavior()->DblClickLinkClassName(), linkClass);
  EXPECT_EQ(copy.OptionsBehavior()->DblClickPageLink()->Description(), QStringLiteral("Otwórz zamówienie"));
  // An unknown class name gives no link.
  copy.OptionsBehavior()->SetDblClickLinkClassName(QStringLiteral("TKvNoSuchLink"));
  // The link from the earlier class name must go too, not linger beside a name it does not match.
  EXPECT_EQ(copy.OptionsBehavior()->DblClickPageLink(), nullptr);
}

TEST(TKvUIGridView, AssignCopiesTheOptionsAndTheLink) {
  TKvUIGridView source;
  source.SetName(QStringLiteral("Zrodlo"));
  // Both modes are set to a state that agrees with their exclusion, so the copy must arrive at the
  // same pair: grid mode off, smart refresh on.
  source.SetGridMode(false);
  source.SetSmartRefresh(true);
  source.OptionsView()->SetFooter(true);
  source.OptionsView()->SetCellTextMaxLineCount(3);
  source.OptionsData()->SetMassChanging(true);
  source.OptionsBehavior()->SetDblClickLinkClassName(PageLinkClasses().Classes().first().className());
  source.OptionsBehavior()->DblClickPageLink()->SetDescription(QStringLiteral("opis"));
  source.SetPopupMenuElement(QStringLiteral("pm"));
  TKvUIGridView target;
  target.Assign(&source);
  EXPECT_FALSE(target.GridMode());
  EXPECT_TRUE(target.SmartRefresh());
  EXPECT_TRUE(target.OptionsView()->Footer());
  EXPECT_EQ(target.OptionsView()->CellTextMaxLineCount(), 3);
  // Nobody set multi-select directly: the source got it through mass changing, and the target must
  // end up with it as well.
  EXPECT_TRUE(target.OptionsSelection()->MultiSelect());
  ASSERT_NE(target.OptionsBehavior()->DblClickPageLink(), nullptr);
  // The target needs its own link with equal contents. With a shared one, editing the target's
  // link would change the source.
  EXPECT_NE(target.OptionsBehavior()->DblClickPageLink(), source.OptionsBehavior()->DblClickPageLink());
  EXPECT_EQ(target.OptionsBehavior()->DblClickPageLink()->Description(), QStringLiteral("opis"));
  EXPECT_EQ(target.PopupMenuElement(), QStringLiteral("pm"));
  // Assigning copies the identity too, so afterwards both views carry the same GUID.
  EXPECT_EQ(target.GUID(), source.GUID());
}

TEST(TKvUIGridView, AcceptsOnlyGridViewsAsChildren) {
  TKvUIGridView view;
  TKvUIGridViewValidator validator;
  TKvUIGridView child;
  TKvUILabel label;
  EXPECT_TRUE(validator.ValidateItem(&view, &child));
  EXPECT_FALSE(validator.ValidateItem(&view, &label));
  // A null child is refused rather than dereferenced.
  EXPECT_FALSE(validator.ValidateItem(&view, nullptr));
}

TEST(TKvUIGridView, ComposingRefusesAViewWithoutDatasetOrWithoutAPlace) {
  KvLayoutControl control;
  TKvUIGridView view;
  view.SetName(QStringLiteral("Towary"));
  try {
    // The place is valid here, so only the missing Dataset can be the reason for the refusal. The
    // second attempt reverses this: a Dataset is set and only the place is wrong.
    view.Compose(control.root());
    FAIL() << "composed without a data source";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [Towary]"));
  }
  view.SetDataset(QStringLiteral("Towary"));
  QWidget notAGroup;
  try {
    view.Compose(&notAGroup);
    FAIL() << "composed into a plain widget";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Widok [Towary] można umieścić tylko w grupie układu albo w innym widoku tabeli"));
  }
  // Neither failed attempt may leave the view marked as composed.
  EXPECT_FALSE(view.IsComposed());
}

TEST(TKvUIGridView, SelectedKeysOfAViewNeverComposedLeaveTheVariableAlone) {
  TKvUIGridView view;
  // 42 stands for a value the caller already had. Without a runtime view there are no keys to
  // report, and the variable must not be overwritten with an empty one.
  QVariant keys(42);
  view.GetSelectedKeyValues(keys);
  EXPECT_EQ(keys, QVariant(42));
  EXPECT_TRUE(view.GetSelectedKeyList().isEmpty());
  EXPECT_FALSE(view.FocusedRecord().isValid());
}

TEST(TKvUIGridView, IsRegisteredAndLoadsFromAStoredPage) {
  // The stored page names its classes in Type attributes, so they have to be registered before the
  // page is read.
  KvRegisterUIClasses();
  ASSERT_NE(KvClassRegistry::Find(QStringLiteral("TKvUIGridView")), nullptr);
  TKvUILayoutGroup page;
  TKvXMLStreamer streamer;
  streamer.FromXml(&page, QByteArrayLiteral(
                              "<Root><Elements Type=\"TKvUIElements\"><Item0 Type=\"TKvUIGridView\">"
                              "<Name>Towary</Name><Dataset>Towary</Dataset><GridMode>False</GridMode>"
                              "<OptionsView Type=\"TKvUIGridViewOptionsView\"><Footer>True</Footer></OptionsView>"
                              "</Item0></Elements></Root>"));
  ASSERT_EQ(page.Count(), 1);
  // The cast proves that the item was created as a grid view and not as some more general element.
  auto* view = qobject_cast<TKvUIGridView*>(page.GetItem(0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Name(), QStringLiteral("Towary"));
  // False is the value that differs from the default, so this shows that the stored text was
  // really read.
  EXPECT_FALSE(view->GridMode());
  EXPECT_TRUE(view->OptionsView()->Footer());
  EXPECT_EQ(view->GetClassDescription(), QStringLiteral("GridView"));
}

}  // namespace
