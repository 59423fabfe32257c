/*
 * Checks how the columns of a view take settings from a field definition, keep them consistent
 * with each other and pass them on through Assign. Columns are either added to a test view's
 * Fields or built standing alone; rules that compare columns, such as the single preview or the
 * visible index, need the shared collection. Several setters act differently by the designing and
 * loading flags, which KvViewSchemaStates takes in that order and which are therefore set up
 * before the columns. The style tests share a fixture that adds one style to the global
 * StyleManager, and columns attach to it by name as listeners.
 */
#include "ViewTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/TKvGridBandedViewField.h"
#include "framework/ui/views/TKvTreeViewField.h"
#include "platform/base/KvScriptedUiService.h"

#include <gtest/gtest.h>

namespace {

// A field definition of a data set definition made for the test.
struct DefField {
  // Has to be deleted by the test once the field is no longer needed; the field was created by the
  // owner's collection and is not deleted separately.
  TKvDataSet* owner;
  TKvField* field;
};

// The defaults describe a writable, visible data field, so a test names only what differs. The
// data set is allocated here and handed to the caller.
DefField defField(const QString& name, KvDef::TFieldType type, KvDb::TFieldKind kind = KvDb::fkData,
                  bool readOnly = false, bool visible = true) {
  auto* ds = new TKvDataSet();
  auto* f = ds->Fields()->Add();
  f->SetName(name);
  f->SetDataType(type);
  f->SetFieldKind(kind);
  f->SetReadOnly(readOnly);
  f->SetVisible(visible);
  return {ds, f};
}

TEST(ViewFieldTest, ConstructionDefaults) {
  TKvUITestView view;
  // Add returns the collection's base column type; the cast relies on the test view creating grid
  // columns.
  auto* f = static_cast<TKvGridViewField*>(view.Fields()->Add());
  EXPECT_TRUE(f->ReadOnly());
  EXPECT_TRUE(f->Visible());
  EXPECT_TRUE(f->Enabled());
  EXPECT_TRUE(f->UseEditPropertiesFromField());
  EXPECT_FALSE(f->BoldCaption());
  EXPECT_EQ(f->PageLink(), nullptr);
  EXPECT_EQ(f->MinWidth(), 20);
  EXPECT_TRUE(f->Moving());
  EXPECT_TRUE(f->FilteringFilteredItemsList());
  EXPECT_TRUE(f->FilteringWithFindPanel());
  EXPECT_FALSE(f->Focusing());
  EXPECT_EQ(f->LayoutOptions()->AlignHorz(), KvUi::ahClient);
  EXPECT_EQ(f->LayoutOptions()->AlignVert(), KvUi::avParentManaged);
  // Edit and tree columns are built without a view, so these defaults come from the column classes
  // alone.
  TKvEditViewField edit;
  EXPECT_EQ(edit.ImageIndex(), -1);
  EXPECT_EQ(edit.HelpTextType(), KvView::httUnderEdit);
  EXPECT_TRUE(edit.LayoutOptions()->CaptionOptions()->Visible());
  TKvTreeViewField tree;
  EXPECT_EQ(tree.BandIndex(), -1);
  EXPECT_EQ(tree.ColIndex(), -1);
  EXPECT_TRUE(tree.Customizing());
}

// Setup by the definition's type and kind: blob, memo and lookup columns
// neither filter, group, search nor sort.
TEST(ViewFieldTest, SetupByFieldTypeAndKind) {
  struct Case {
    KvDef::TFieldType type;
    KvDb::TFieldKind kind;
    // True when the four switches must survive Setup, false when it must clear them.
    bool keeps;
  };
  const Case cases[] = {{KvDef::ftString, KvDb::fkData, true},   {KvDef::ftInteger, KvDb::fkData, true},
                        {KvDef::ftBlob, KvDb::fkData, false},    {KvDef::ftMemo, KvDb::fkData, false},
                        {KvDef::ftFmtMemo, KvDb::fkData, false}, {KvDef::ftWideMemo, KvDb::fkData, false},
                        {KvDef::ftString, KvDb::fkLookup, false}, {KvDef::ftDate, KvDb::fkCalculated, true}};
  for (const Case& c : cases) {
    DefField d = defField(QStringLiteral("kolumna"), c.type, c.kind);
    TKvGridViewField f;
    // All four switches are on before Setup, so a false afterwards can only come from Setup, and a
    // true shows that it left the switch alone.
    f.SetFiltering(true);
    f.SetGrouping(true);
    f.SetIncSearch(true);
    f.SetSorting(true);
    f.Setup(d.field, false);
    // Type and kind are packed into one number to tell the rows apart in a failure message.
    SCOPED_TRACE(int(c.type) * 10 + int(c.kind));
    EXPECT_EQ(f.Name(), QStringLiteral("kolumna"));
    EXPECT_EQ(f.FieldName(), QStringLiteral("kolumna"));
    EXPECT_EQ(f.Filtering(), c.keeps);
    EXPECT_EQ(f.Grouping(), c.keeps);
    EXPECT_EQ(f.IncSearch(), c.keeps);
    EXPECT_EQ(f.Sorting(), c.keeps);
    delete d.owner;
  }
}

TEST(ViewFieldTest, SetupReadOnlyOnlyWhenImported) {
  // The definition is writable but invisible. Visibility is taken over in either mode, while its
  // ReadOnly of false reaches the column only with the second argument of Setup true; otherwise
  // the column keeps its own default of true.
  DefField d = defField(QStringLiteral("kwota"), KvDef::ftFloat, KvDb::fkData, false, false);
  TKvGridViewField kept;
  kept.Setup(d.field, false);
  EXPECT_TRUE(kept.ReadOnly());
  EXPECT_FALSE(kept.Visible());
  EXPECT_FALSE(kept.VisibleForCustomization());
  TKvGridViewField imported;
  imported.Setup(d.field, true);
  EXPECT_FALSE(imported.ReadOnly());
  delete d.owner;
}

TEST(ViewFieldTest, SecondPreviewIsRefused) {
  KvScopedUiService ui;
  TKvUITestView view;
  auto* a = static_cast<TKvGridViewField*>(view.Fields()->Add());
  auto* b = static_cast<TKvGridViewField*>(view.Fields()->Add());
  // The first preview column is accepted. The refusal of the second has to come before its flag
  // changes, since b must still read false after the exception.
  a->SetPreview(true);
  try {
    b->SetPreview(true);
    FAIL() << "a second preview column was taken";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("System nie może zdefiniować dwóch kolumn w jednym widoku z ustawionym property Preview na True"));
  }
  EXPECT_FALSE(b->Preview());
  a->SetPreview(true);  // the same column again is no second one
  // Once a gives the preview up, b may take it: the rule looks at the current flags of the
  // collection, not at who had the preview earlier.
  a->SetPreview(false);
  b->SetPreview(true);
  EXPECT_TRUE(b->Preview());
  TKvUITestView other;  // another view is another collection
  static_cast<TKvGridViewField*>(other.Fields()->Add())->SetPreview(true);
}

TEST(ViewFieldTest, AutoEditTurnsIncrementalSearchOff) {
  TKvGridViewField f;
  f.SetIncSearch(true);
  // AutoEditing and AutoEdit are two names for one state: it is set through one and read through
  // the other here, and the other way round below. Turning it on clears incremental search.
  f.SetAutoEditing(true);
  EXPECT_TRUE(f.AutoEdit());
  EXPECT_FALSE(f.IncSearch());
  f.SetIncSearch(true);
  // Turning automatic editing off must leave incremental search as it is; only turning it on
  // interferes.
  f.SetAutoEdit(false);
  EXPECT_TRUE(f.IncSearch());
  EXPECT_FALSE(f.AutoEditing());
}

TEST(ViewFieldTest, WritableColumnFocusesOnlyWhileDesigningAndNotLoading) {
  struct Case {
    bool designing, loading, focusing;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    // The flags must be in place before SetReadOnly, which consults them at the moment of the
    // call. Only designing without loading turns Focusing on, so a definition being read keeps its
    // own value.
    KvViewSchemaStates states(c.designing, c.loading);
    TKvGridViewField f;
    f.SetReadOnly(false);
    EXPECT_EQ(f.Focusing(), c.focusing) << c.designing << c.loading;
  }
}

TEST(ViewFieldTest, RenameCarriesFieldNameWhileDesigning) {
  struct Case {
    bool designing;
    const char* fieldName;
    const char* after;
  };
  // While designing, the field name follows a rename if it was empty or equal to the old name:
  // stara becomes nowa, but inna was chosen separately and stays. Outside designing nothing
  // follows, not even an empty name.
  const Case cases[] = {{true, "", "nowa"}, {true, "stara", "nowa"}, {true, "inna", "inna"}, {false, "stara", "stara"},
                        {false, "", ""}};
  for (const Case& c : cases) {
    KvViewSchemaStates states(c.designing, false);
    TKvGridViewField f;
    // The base class setter gives the old name without running the column's own rename logic,
    // which is what the later SetName tests.
    f.TKvCollectionItem::SetName(QStringLiteral("stara"));
    f.SetFieldName(QString::fromLatin1(c.fieldName));
    f.SetName(QStringLiteral("nowa"));
    EXPECT_EQ(f.FieldName(), QString::fromLatin1(c.after)) << c.designing << c.fieldName;
  }
}

TEST(ViewFieldTest, VisibleFieldIndex) {
  TKvUITestView view;
  TKvCustomViewFields* fields = view.Fields();
  const bool visible[] = {false, true, false, true, true};
  for (bool v : visible) fields->Add()->SetVisible(v);
  // The index is the number of visible columns up to and including this one, minus one. The
  // invisible third column therefore shares index 0 with the second, and the invisible first one
  // has none before it and gets -1.
  const int expected[] = {-1, 0, 0, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fields->Items(i)->GetVisibleFieldIndex(), expected[i]) << i;
  // A column outside any collection has no position among visible ones.
  TKvGridViewField loose;
  EXPECT_EQ(loose.GetVisibleFieldIndex(), -1);
}

TEST(ViewFieldTest, BandedRecalculationCountsEarlierColumnsOfTheBand) {
  KvViewSchemaStates states(true, false);
  TKvUITestBandedView view;
  auto* fields = static_cast<TKvGridBandedViewFields*>(view.Fields());
  auto* a = fields->Add();
  auto* b = fields->Add();
  auto* c = fields->Add();
  auto* d = fields->Add();
  for (auto* f : {a, b, c}) f->SetBandIndex(0);
  d->SetBandIndex(1);
  // Hiding b sets its own position to 0 but does not close the gap: c still counts both a and b
  // before it and gets 2. d is the first of band 1, so it starts again at 0.
  b->SetVisible(false);
  EXPECT_EQ(a->ColIndex(), 0);
  EXPECT_EQ(b->ColIndex(), 0);
  EXPECT_EQ(c->ColIndex(), 2);
  EXPECT_EQ(d->ColIndex(), 0);
  // Moving C to the front recounts: C 0, A 1, B (invisible) 0.
  c->SetIndex(0);
  EXPECT_EQ(c->ColIndex(), 0);
  EXPECT_EQ(a->ColIndex(), 1);
  EXPECT_EQ(b->ColIndex(), 0);
  // Leaving the bands clears the position.
  a->SetBandIndex(-1);
  EXPECT_EQ(a->ColIndex(), -1);
}

TEST(ViewFieldTest, BandedPositionsStayAsGivenOutsideDesigning) {
  for (const bool loading : {false, true}) {
    // Both flags take the same value, giving neither designing nor loading, then both at once. In
    // either state the positions 5 and 7 must stay, where a recount would give 0 and 1; otherwise
    // a stored layout would be renumbered while it is read.
    KvViewSchemaStates states(loading, loading);
    TKvUITestBandedView view;
    auto* fields = static_cast<TKvGridBandedViewFields*>(view.Fields());
    auto* a = fields->Add();
    auto* b = fields->Add();
    a->SetBandIndex(0);
    b->SetBandIndex(0);
    a->SetColIndex(5);
    b->SetColIndex(7);
    EXPECT_EQ(a->ColIndex(), 5);
    EXPECT_EQ(b->ColIndex(), 7);
  }
}

TEST(ViewFieldTest, TreeColumnsFollowTheSameBandRules) {
  KvViewSchemaStates states(true, false);
  // fieldsClass is static and decides which collection the view's constructor creates, so it is
  // set before the view. It is put back before the ASSERT, which may leave the test early and
  // would otherwise pass the tree class on to later tests.
  TKvUITestBandedView::fieldsClass = KvViewFieldsClassOf<TKvTreeViewFields>();
  TKvUITestBandedView view;
  auto* fields = qobject_cast<TKvTreeViewFields*>(view.Fields());
  TKvUITestBandedView::fieldsClass = KvViewFieldsClassOf<TKvGridBandedViewFields>();
  ASSERT_NE(fields, nullptr);
  auto* a = fields->Add();
  auto* b = fields->Add();
  auto* c = fields->Add();
  for (auto* f : {a, b, c}) f->SetBandIndex(0);
  // The numbers are those of the banded grid: the hidden b reads 0 and still counts for c, which
  // gets 2.
  b->SetVisible(false);
  EXPECT_EQ(a->ColIndex(), 0);
  EXPECT_EQ(b->ColIndex(), 0);
  EXPECT_EQ(c->ColIndex(), 2);
}

TEST(ViewFieldTest, EditFieldNegativeWidthIsMinusOne) {
  TKvEditViewField f;
  // Any negative width is stored as -1, so -5 does not survive.
  f.SetWidth(-5);
  EXPECT_EQ(f.Width(), -1);
  f.SetWidth(120);
  EXPECT_EQ(f.Width(), 120);
}

TEST(ViewFieldTest, PageLinkByClassName) {
  TKvUITestView view;
  TKvCustomViewField* f = view.Fields()->Add();
  const QList<KvPageLinkClass>& classes = PageLinkClasses().Classes();
  // Two different registered classes are needed to show a link being kept and then replaced.
  ASSERT_GE(classes.size(), 2);
  const QString first = classes[0].className(), second = classes[1].className();
  f->SetLinkClassName(first);
  ASSERT_NE(f->PageLink(), nullptr);
  EXPECT_EQ(f->LinkClassName(), first);
  TKvCustomPageLink* link = f->PageLink();
  link->SetPage(QStringLiteral("Klienci"));
  f->SetLinkClassName(first);  // the same class keeps the link and its settings
  // The same pointer proves that the link was not built anew, which would have lost the page set
  // above.
  EXPECT_EQ(f->PageLink(), link);
  f->SetLinkClassName(second);
  ASSERT_NE(f->PageLink(), nullptr);
  EXPECT_EQ(f->LinkClassName(), second);
  // Another class means a new link, so Klienci is gone and the pointer taken earlier must not be
  // used any more.
  EXPECT_TRUE(f->PageLink()->Page().isEmpty());
  // An unknown class name raises no exception here; it removes the current link.
  f->SetLinkClassName(QStringLiteral("TKvNoSuchPageLink"));
  EXPECT_EQ(f->PageLink(), nullptr);
  EXPECT_TRUE(f->LinkClassName().isEmpty());
}

TEST(ViewFieldTest, AssignCopiesKindAndBase) {
  TKvUITestView view;
  auto* src = static_cast<TKvGridViewField*>(view.Fields()->Add());
  src->SetFieldName(QStringLiteral("kwota"));
  src->SetDescription(QStringLiteral("Kwota"));
  // ReadOnly, FilteringFilteredItemsList and the horizontal alignment are moved off their
  // defaults, so equal values in the copy cannot come from its construction.
  src->SetReadOnly(false);
  src->SetWidth(80);
  src->SetFilteringFilteredItemsList(false);
  src->SetPreview(true);
  src->Summary()->SetFooterKind(KvView::skSum);
  src->LayoutOptions()->SetAlignHorz(KvUi::ahLeft);
  src->SetLinkClassName(PageLinkClasses().Classes().value(0).className());
  src->PageLink()->SetPage(QStringLiteral("Faktury"));
  // The copy lives in another view because Preview is copied as well; next to the source it would
  // be the second preview column, which is refused.
  TKvUITestView other;
  auto* copy = static_cast<TKvGridViewField*>(other.Fields()->Add());
  copy->Assign(src);
  EXPECT_EQ(copy->FieldName(), QStringLiteral("kwota"));
  EXPECT_EQ(copy->Description(), QStringLiteral("Kwota"));
  EXPECT_FALSE(copy->ReadOnly());
  EXPECT_EQ(copy->Width(), 80);
  EXPECT_FALSE(copy->FilteringFilteredItemsList());
  EXPECT_TRUE(copy->Preview());
  EXPECT_EQ(copy->Summary()->FooterKind(), KvView::skSum);
  EXPECT_EQ(copy->LayoutOptions()->AlignHorz(), KvUi::ahLeft);
  ASSERT_NE(copy->PageLink(), nullptr);
  EXPECT_EQ(copy->PageLink()->Page(), QStringLiteral("Faktury"));
}

TEST(ViewFieldTest, EditButtonsAssignAndReport) {
  TKvEditViewField src;
  TKvEditButton* b = src.Buttons()->Add();
  b->SetCaption(QStringLiteral("..."));
  b->SetKind(KvView::bkEllipsis);
  b->SetDisableWithControl(true);
  b->SetPopupMenu(QStringLiteral("pmAkcje"));
  TKvEditViewField copy;
  // The button collection is copied along with the column, item by item, including the kind and
  // the name of the popup menu.
  copy.Assign(&src);
  ASSERT_EQ(copy.Buttons()->Count(), 1);
  EXPECT_EQ(copy.Buttons()->Items(0)->Caption(), QStringLiteral("..."));
  EXPECT_EQ(copy.Buttons()->Items(0)->Kind(), KvView::bkEllipsis);
  EXPECT_TRUE(copy.Buttons()->Items(0)->DisableWithControl());
  EXPECT_EQ(copy.Buttons()->Items(0)->PopupMenu(), QStringLiteral("pmAkcje"));
}

// ---- content style ------------------------------------------------------------

class ContentStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    style = StyleManager()->Styles()->Add();
    // The base setter names the style directly, without the style's own SetName, which the rename
    // test uses.
    style->TKvCollectionItem::SetName(QStringLiteral("Czerwony"));
  }
  void TearDown() override {
    // Null means that the test has already deleted the style; deleting it again here would be a
    // double delete.
    if (style) delete style;
  }
  // Keeps the texts of the messages raised during a test, so they can be compared.
  KvScopedUiService ui;
  TKvStyle* style = nullptr;
};

TEST_F(ContentStyleTest, UnknownStyleIsRefusedWithAWarning) {
  TKvGridViewField f;
  // The field name is set first because the warning quotes it next to the refused style name.
  f.SetFieldName(QStringLiteral("kwota"));
  f.SetContentStyleName(QStringLiteral("Brak"));
  EXPECT_TRUE(f.ContentStyleName().isEmpty());
  EXPECT_EQ(ui.scripted().texts(), QStringList{QStringLiteral("nie znaleziono stylu [FieldName kwota : StyleName Brak]")});
  f.SetContentStyleName(QStringLiteral("Czerwony"));
  EXPECT_EQ(f.ContentStyleName(), QStringLiteral("Czerwony"));
  // An accepted name registers the column with the style as a listener, and clearing the name
  // takes it off again. The count would stay at 1 if the old style were not released.
  EXPECT_EQ(style->ListenerCount(), 1);
  f.SetContentStyleName(QString());
  EXPECT_EQ(style->ListenerCount(), 0);
}

TEST_F(ContentStyleTest, FollowsRenameAndDestructionWhileDesigning) {
  KvViewSchemaStates states(true, false);
  TKvUITestView view;
  view.SetName(QStringLiteral("gridFaktury"));
  auto* f = static_cast<TKvGridViewField*>(view.Fields()->Add());
  f->SetFieldName(QStringLiteral("kwota"));
  f->SetContentStyleName(QStringLiteral("Czerwony"));
  // The column stores no fixed text: renaming the style must show up in it without a call on the
  // column.
  style->SetName(QStringLiteral("Zielony"));
  EXPECT_EQ(f->ContentStyleName(), QStringLiteral("Zielony"));
  // Deleting a style in use is allowed; its destruction clears the name.
  StyleManager()->Styles()->Delete(style->Index());
  style = nullptr;
  // The warning names the view, the column's field and the style under its current name, Zielony,
  // not the one it was attached by.
  EXPECT_TRUE(f->ContentStyleName().isEmpty());
  EXPECT_EQ(ui.scripted().texts().last(), QStringLiteral("Usunięto styl [view : gridFaktury; field : kwota; dataset : Zielony]"));
}

TEST_F(ContentStyleTest, FreedColumnLeavesTheStyle) {
  {
    TKvGridViewField f;
    f.SetContentStyleName(QStringLiteral("Czerwony"));
    EXPECT_EQ(style->ListenerCount(), 1);
  }
  // The style outlives the column here. A column that stayed registered after its destruction
  // would be notified through a dangling pointer at the next rename or deletion.
  EXPECT_EQ(style->ListenerCount(), 0);
}

}  // namespace
