// Grid columns dressed from the field definitions and the view fields: the
// editor kind a field names with its stored settings (shown in the cells and
// edited in place into the record), the content and header styles, the
// header hints and the shared looks every grid starts with.

#include "GridPgSupport.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/KvGridStyleOf.h"
#include "framework/ui/views/TKvGridViewField.h"
#include "platform/base/KvColor.h"
#include "platform/base/KvFormat.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"

#include <QtGui/QImage>

namespace {

class GridColumnLooksPg : public GridEditorsPg {
 protected:
  static TKvGridViewField* addViewField(TKvUIGridView* v, const char* name) {
    auto* f = static_cast<TKvGridViewField*>(v->Fields()->Add());
    f->TKvCollectionItem::SetName(QString::fromLatin1(name));
    f->SetFieldName(QString::fromLatin1(name));
    return f;
  }
  static QString className(KvGridColumn* c) { return c->properties ? c->properties->className() : QString(); }
};

TEST_F(GridColumnLooksPg, ColumnsTakeTheEditorKindTheirFieldNamesWithItsStoredSettings) {
  field("cena")->SetEditorPropertiesClassName(QStringLiteral("TcxCurrencyEditProperties"));
  field("cena")->SetEditPropertiesXML(QStringLiteral("<Root><DisplayFormat>0.000 zł</DisplayFormat></Root>"));
  field("grupa")->SetEditorPropertiesClassName(QStringLiteral("TcxMemoProperties"));
  field("nazwa")->SetEditorPropertiesClassName(QStringLiteral("TcxNieznaneProperties"));
  field("id")->SetEditorPropertiesClassName(QStringLiteral("TcxSpinEditProperties"));
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    for (const char* name : {"id", "nazwa", "cena", "grupa"}) addViewField(v, name);
    // This view field keeps the grid's own editor.
    static_cast<TKvGridViewField*>(v->Fields()->FieldByName(QStringLiteral("id")))->SetUseEditPropertiesFromField(false);
  });
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  const struct {
    const char* field;
    const char* propertiesClass;
  } cases[] = {{"cena", "TcxCurrencyEditProperties"},
               {"grupa", "TcxMemoProperties"},
               {"nazwa", "TcxTextEditProperties"},  // a name nobody registered: the text editor
               {"id", ""}};                         // the view field keeps the default editor
  for (const auto& [name, cls] : cases)
    EXPECT_EQ(className(c->columnByField(QString::fromLatin1(name))), QString::fromLatin1(cls)) << name;

  // The stored display format shows in the cells.
  const int cena = columnOf(rt, QStringLiteral("cena"));
  EXPECT_EQ(c->displayText(0, cena), kvFormatFloat(QStringLiteral("0.000 zł"), 1.5));
  // ImmediatePost where the kind has it; a memo shows one wrapped line.
  auto* memo = qobject_cast<TcxMemoProperties*>(
      static_cast<KvGridEditorKindProperties*>(c->columnByField(QStringLiteral("grupa"))->properties.get())->settings());
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->m_ImmediatePost);
  EXPECT_EQ(memo->m_VisibleLineCount, 1);
  EXPECT_TRUE(memo->m_WordWrap);
}

TEST_F(GridColumnLooksPg, ALinkedViewFieldKeepsItsHyperlinkOverTheFieldsEditor) {
  field("nazwa")->SetEditorPropertiesClassName(QStringLiteral("TcxMemoProperties"));
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    TKvGridViewField* f = addViewField(v, "nazwa");
    f->SetLinkClassName(QStringLiteral("TKvModalPageLink"));
  });
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  KvGridColumn* col = rt->controller()->columnByField(QStringLiteral("nazwa"));
  if (!static_cast<TKvGridViewField*>(view->Fields()->FieldByName(QStringLiteral("nazwa")))->PageLink())
    GTEST_SKIP() << "page-link class not registered";
  EXPECT_EQ(className(col), QStringLiteral("TcxHyperLinkEditProperties"));
}

TEST_F(GridColumnLooksPg, AnEditorKindEditsTheCellIntoTheRecord) {
  field("cena")->SetEditorPropertiesClassName(QStringLiteral("TcxCurrencyEditProperties"));
  field("cena")->SetEditPropertiesXML(QStringLiteral("<Root><DisplayFormat>0.00</DisplayFormat></Root>"));
  TKvGridDBTableView* rt = editable();
  ASSERT_NE(rt, nullptr);
  TKvCustomProvider* p = provider;
  const int cena = columnOf(rt, QStringLiteral("cena"));
  p->Edit();
  ASSERT_TRUE(rt->startEditing(0, cena));
  auto* editor = qobject_cast<TcxCustomEdit*>(rt->editor());
  ASSERT_NE(editor, nullptr) << "the kind's own editor edits the cell";
  // It sits over the cell and shows the record's value.
  EXPECT_EQ(editor->geometry(), rt->cellRect(0, cena));
  EXPECT_DOUBLE_EQ(editor->EditValue().toDouble(), 1.5);
  ASSERT_TRUE(editor->EditByUser(QStringLiteral("7.25")));
  ASSERT_TRUE(rt->commitEditing());
  // The record holds the value and the cell shows it in the stored format.
  EXPECT_DOUBLE_EQ(p->DataSet()->fieldByName(QStringLiteral("cena"))->asFloat(), 7.25);
  EXPECT_EQ(rt->controller()->displayText(0, cena), kvFormatFloat(QStringLiteral("0.00"), 7.25));
}

TEST_F(GridColumnLooksPg, ViewFieldsGiveContentAndHeaderStylesAndFieldsTheHeaderHints) {
  TKvStyle* red = StyleManager()->Styles()->Add();
  red->SetName(QStringLiteral("Czerwone"));
  red->SetColor(clRed);
  field("nazwa")->SetDescription(QStringLiteral("Pełna nazwa towaru"));
  TKvUIGridView* view = compose(QStringLiteral("Towary"), [](TKvUIGridView* v) {
    TKvGridViewField* nazwa = addViewField(v, "nazwa");
    nazwa->SetContentStyleName(QStringLiteral("Czerwone"));
    nazwa->SetBoldCaption(true);
    TKvGridViewField* cena = addViewField(v, "cena");
    cena->SetDescription(QStringLiteral("Cena netto"));
    addViewField(v, "grupa")->SetContentStyleName(QStringLiteral("Brak takiego stylu"));
  });
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  KvGridDataController* c = rt->controller();
  KvGridColumn* nazwa = c->columnByField(QStringLiteral("nazwa"));
  EXPECT_EQ(nazwa->contentStyle.color, QColor(Qt::red));
  EXPECT_EQ(nazwa->headerStyle.color, kvGridStyleNamed(QStringLiteral("cxsBoldHeader")).color);
  EXPECT_EQ(c->columnByField(QStringLiteral("cena"))->headerStyle.color, kvGridStyleNamed(QStringLiteral("cxsHeader")).color);
  // A style name that names no style leaves the column's content style alone.
  EXPECT_TRUE(c->columnByField(QStringLiteral("grupa"))->contentStyle.isEmpty());
  // Hints: the field's description, else the view field's.
  EXPECT_EQ(nazwa->headerHint, QStringLiteral("Pełna nazwa towaru"));
  EXPECT_EQ(c->columnByField(QStringLiteral("cena"))->headerHint, QStringLiteral("Cena netto"));

  // What the user sees: the styled column's cells are red on a row that is
  // not focused; the other columns keep the shared odd and even backgrounds.
  rt->setFocusedCell(0, columnOf(rt, QStringLiteral("cena")));
  const QImage shot = rt->viewport()->grab().toImage();
  const QRect cell = rt->cellRect(2, columnOf(rt, QStringLiteral("nazwa")));
  EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.top() + 2), QColor(Qt::red));
  const QRect even = rt->cellRect(2, columnOf(rt, QStringLiteral("grupa")));
  const QRect odd = rt->cellRect(3, columnOf(rt, QStringLiteral("grupa")));
  EXPECT_EQ(shot.pixelColor(even.right() - 2, even.top() + 2), *kvGridStyleNamed(QStringLiteral("cxsEven")).color);
  EXPECT_EQ(shot.pixelColor(odd.right() - 2, odd.top() + 2), *kvGridStyleNamed(QStringLiteral("cxsOdd")).color);
  // The header of the bold-caption column is painted in its style.
  const QRect header = rt->headerRect(columnOf(rt, QStringLiteral("nazwa")));
  EXPECT_EQ(shot.pixelColor(header.left() + 2, header.center().y()), *kvGridStyleNamed(QStringLiteral("cxsBoldHeader")).color);
}

TEST_F(GridColumnLooksPg, EveryGridStartsWithTheSharedStyles) {
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  const struct {
    const KvGridStyle& slot;
    const char* name;
  } looks[] = {{rt->styles().content, "cxsContent"},     {rt->styles().contentEven, "cxsEven"},
               {rt->styles().contentOdd, "cxsOdd"},      {rt->styles().incSearch, "cxsIncSearch"},
               {rt->styles().selection, "cxsSelection"}, {rt->styles().inactive, "cxsInactive"},
               {rt->styles().header, "cxsHeader"},       {rt->styles().indicator, "cxsIndicator"}};
  for (const auto& [slot, name] : looks) {
    const KvGridStyle named = kvGridStyleNamed(QString::fromLatin1(name));
    EXPECT_EQ(slot.color, named.color) << name;
    EXPECT_EQ(slot.textColor, named.textColor) << name;
  }
  // A style source installed by the program replaces the six slots.
  TKvStyle* blue = StyleManager()->Styles()->Add();
  blue->SetName(QStringLiteral("Niebieskie"));
  blue->SetColor(clBlue);
  auto previous = KvSetGridStyleSource([&](const QString& name) -> QObject* {
    return name == QStringLiteral("cxsOdd") ? blue : nullptr;
  });
  TKvGridDBTableView other;
  KvSetGridStyleSource(previous);
  EXPECT_EQ(other.styles().contentOdd.color, QColor(Qt::blue));
  EXPECT_EQ(other.styles().contentEven.color, kvGridStyleNamed(QStringLiteral("cxsEven")).color);
}

}  // namespace
