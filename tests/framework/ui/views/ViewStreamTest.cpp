/*
 * Stores test views as XML, reads them back and compares the result, for each listed kind of
 * column collection and for the view itself. Values equal to their declared defaults must be
 * missing from the text, so a wrong default shows up either as an extra element or as a difference
 * after reading. The collection kind is chosen through the static fieldsClass of the banded test
 * view, which has to be set before a view is constructed and is put back at the end. A recursive
 * comparison over the published properties then checks every column, including its nested objects
 * and collections.
 */
#include "ViewTestSupport.h"

#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/views/TKvCardViewField.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/TKvGridBandedViewField.h"
#include "framework/ui/views/TKvPivotViewField.h"
#include "framework/ui/views/TKvPlainViewFields.h"
#include "framework/ui/views/TKvTreeViewField.h"
#include "platform/base/meta/KvMetaInfo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every scalar published property of a and b is equal (objects compared the same way).
void expectSameProperties(const QObject* a, const QObject* b, const QString& path) {
  // The properties are listed from a alone and read from both, so the two objects have to be of
  // the same class; the round-trip test compares the collection classes first.
  for (const KvPropInfo& p : KvMetaInfo::Properties(a->metaObject())) {
    const QVariant va = p.property.read(a), vb = p.property.read(b);
    const QString where = path + QLatin1Char('.') + QString::fromLatin1(p.name);
    if (p.kind == KvPropKind::Class) {
      auto* oa = va.value<QObject*>();
      auto* ob = vb.value<QObject*>();
      // A nested object must be present on both sides or on neither. ASSERT leaves only this call,
      // so the caller goes on with its next property.
      ASSERT_EQ(oa == nullptr, ob == nullptr) << where.toStdString();
      if (!oa) continue;
      if (auto* ca = qobject_cast<TCollection*>(oa)) {
        auto* cb = qobject_cast<TCollection*>(ob);
        // Equal counts are required before the loop, which uses the index of one collection on the
        // other.
        ASSERT_EQ(ca->Count(), cb->Count()) << where.toStdString();
        for (int i = 0; i < ca->Count(); ++i)
          expectSameProperties(ca->Items(i), cb->Items(i), where + QStringLiteral("[%1]").arg(i));
      } else {
        expectSameProperties(oa, ob, where);
      }
      continue;
    }
    // Two values count as equal if either their ordinals or the variants themselves match.
    EXPECT_EQ(KvMetaInfo::OrdinalOf(p, va) == KvMetaInfo::OrdinalOf(p, vb) || va == vb, true)
        << where.toStdString() << ": " << va.toString().toStdString() << " / " << vb.toString().toStdString();
  }
}

struct KindCase {
  const char* name;
  TKvViewFieldsClass fieldsClass;
  // Changes the second field away from its defaults.
  std::function<void(TKvCustomViewField*)> change;
  // Texts the stored form must hold, and texts it must not (defaults).
  QList<QByteArray> written, notWritten;
};

TEST(ViewStreamTest, EveryFieldKindRoundTripsWithDeclaredDefaults) {
  const QList<KindCase> cases = {
      {"grid", KvViewFieldsClassOf<TKvGridViewFields>(),
       [](TKvCustomViewField* f) {
         auto* g = static_cast<TKvGridViewField*>(f);
         g->SetReadOnly(false);
         g->SetAutoEdit(true);
         g->SetMinWidth(35);
         g->SetSortOrder(KvView::soDescending);
         g->SetShowEditButtons(KvView::isebAlways);
         g->SetFilteringFilteredItemsList(false);
         g->Summary()->SetFooterKind(KvView::skCount);
         g->Summary()->SetFooterFormat(QStringLiteral("0.00"));
       },
       {"<Summary", "<MinWidth>35</MinWidth>", "<SortOrder>soDescending</SortOrder>", "<AutoEdit>True</AutoEdit>"},
       {"<Moving>", "<Width>", "<ContentStyleName>", "<PageLink", "<LinkClassName>"}},
      {"banded", KvViewFieldsClassOf<TKvGridBandedViewFields>(),
       [](TKvCustomViewField* f) {
         auto* g = static_cast<TKvGridBandedViewField*>(f);
         // Setting 0 must write it, so 0 is not the default. The other column is left untouched,
         // and the absence of -1 in the text shows that its default is skipped.
         g->SetBandIndex(0);
         g->SetColIndex(0);
         g->SetRowIndex(1);
       },
       {"<BandIndex>0</BandIndex>", "<ColIndex>0</ColIndex>", "<RowIndex>1</RowIndex>"},
       {"<BandIndex>-1</BandIndex>"}},
      {"edit", KvViewFieldsClassOf<TKvEditViewFields>(),
       [](TKvCustomViewField* f) {
         auto* e = static_cast<TKvEditViewField*>(f);
         e->SetHeight(40);
         e->SetHelpText(QStringLiteral("Pomoc"));
         e->SetHelpTextType(KvView::httHint);
         e->LayoutOptions()->CaptionOptions()->SetText(QStringLiteral("Kwota brutto"));
         e->LayoutOptions()->SetAlignVert(KvUi::avTop);
         // A nested collection: the button has to be written inside the column and created again
         // on reading.
         e->Buttons()->Add()->SetPopupMenu(QStringLiteral("pmKwota"));
       },
       {"<HelpTextType>httHint</HelpTextType>", "<Text>Kwota brutto</Text>", "<PopupMenu>pmKwota</PopupMenu>"},
       {"<ImageIndex>", "<MaxWidth>"}},
      {"tree", KvViewFieldsClassOf<TKvTreeViewFields>(),
       [](TKvCustomViewField* f) {
         auto* t = static_cast<TKvTreeViewField*>(f);
         t->SetCustomizing(false);
         t->SetSortOrder(KvView::soAscending);
       },
       {"<Customizing>False</Customizing>"}, {"<Moving>"}},
      {"chart", KvViewFieldsClassOf<TKvChartViewFields>(), [](TKvCustomViewField* f) { f->SetEnabled(false); },
       {"<Enabled>False</Enabled>"}, {"<ReadOnly>", "<Visible>"}},
      {"card", KvViewFieldsClassOf<TKvCardViewFields>(),
       [](TKvCustomViewField* f) {
         auto* c = static_cast<TKvCardViewField*>(f);
         c->SetBeginsLayer(true);
         c->SetKind(KvView::rkCaption);
       },
       {"<Kind>rkCaption</Kind>", "<BeginsLayer>True</BeginsLayer>"}, {"<LayerIndex>"}},
      {"pivot", KvViewFieldsClassOf<TKvPivotViewFields>(),
       [](TKvCustomViewField* f) {
         auto* p = static_cast<TKvPivotViewField*>(f);
         p->SetArea(KvView::faRow);
         // A set is stored as a bracketed list of its names. AreaIndex is not set here, yet its
         // value 0 must appear in the text.
         p->SetAllowedAreas(KvPivotAreas::faRow | KvPivotAreas::faData);
         p->SetSummaryType(KvView::stAverage);
       },
       {"<AreaIndex>0</AreaIndex>", "<AllowedAreas>[faRow,faData]</AllowedAreas>", "<Area>faRow</Area>"},
       {"<GroupIntervalRange>", "<Sorting>"}},
      {"filter", KvViewFieldsClassOf<TKvFilterViewFields>(),
       [](TKvCustomViewField* f) { f->SetUseEditPropertiesFromField(false); },
       {"<UseEditPropertiesFromField>False</UseEditPropertiesFromField>"}, {"<Visible>"}},
      {"vertical", KvViewFieldsClassOf<TKvVerticalViewFields>(), [](TKvCustomViewField* f) { f->SetVisible(false); },
       {"<Visible>False</Visible>"}, {"<ReadOnly>"}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the view and the later copy take their collection class from this static, so it must
    // not change until both have been constructed.
    TKvUITestBandedView::fieldsClass = c.fieldsClass;
    TKvUITestBandedView view;
    view.SetName(QStringLiteral("widok"));
    // This column gets only its names, so it checks that omitted defaults come back as the same
    // values; the second one checks changed values.
    TKvCustomViewField* plain = view.Fields()->Add();
    plain->SetFieldName(QStringLiteral("id"));
    plain->TKvCollectionItem::SetName(QStringLiteral("id"));
    TKvCustomViewField* changed = view.Fields()->Add();
    changed->SetFieldName(QStringLiteral("kwota"));
    changed->TKvCollectionItem::SetName(QStringLiteral("kwota"));
    c.change(changed);
    TKvXMLStreamer streamer;
    const QByteArray xml = streamer.ToXml(&view);
    for (const QByteArray& w : c.written) EXPECT_TRUE(xml.contains(w)) << w.constData() << "\n" << xml.constData();
    // The search covers the whole text, so a listed element may not appear for the untouched
    // column either.
    for (const QByteArray& n : c.notWritten) EXPECT_FALSE(xml.contains(n)) << n.constData() << "\n" << xml.constData();
    TKvUITestBandedView copy;
    streamer.FromXml(&copy, xml);
    ASSERT_EQ(copy.Fields()->Count(), 2);
    // The loop below addresses two items in each collection, and comparing them property by
    // property makes sense only if both collections are of one class.
    EXPECT_EQ(copy.Fields()->metaObject(), view.Fields()->metaObject());
    for (int i = 0; i < 2; ++i) expectSameProperties(view.Fields()->Items(i), copy.Fields()->Items(i), QString::number(i));
  }
  // The static outlives this test; without the reset, later banded views would get the collection
  // class of the last row.
  TKvUITestBandedView::fieldsClass = KvViewFieldsClassOf<TKvGridBandedViewFields>();
}

TEST(ViewStreamTest, ViewPublishesItsSubsetWithDeclaredDefaults) {
  TKvUITestView view;
  view.SetName(QStringLiteral("gvKlienci"));
  TKvXMLStreamer streamer;
  const QByteArray plain = streamer.ToXml(&view);
  // The untouched view must not write its defaults, and an empty column collection leaves no
  // element at all. The GUID has no such default and is written even here.
  for (const char* absent : {"<Active>", "<CanValidate>", "<ReadOnly>", "<DisconnectInvisible>", "<FocusOnEdit>",
                             "<Fields", "<AlignVert>"})
    EXPECT_FALSE(plain.contains(absent)) << absent << "\n" << plain.constData();
  EXPECT_TRUE(plain.contains("<GUID>" + view.GUID().toUtf8() + "</GUID>"));
  view.SetReadOnly(false);
  view.SetCanValidate(false);
  view.SetActive(false);
  view.SetCaption(QStringLiteral("Klienci"));
  // One column is enough for the collection to be written, together with its class name as the
  // Type attribute.
  view.Fields()->Add()->SetFieldName(QStringLiteral("id"));
  const QByteArray xml = streamer.ToXml(&view);
  for (const char* present : {"<ReadOnly>False</ReadOnly>", "<CanValidate>False</CanValidate>",
                              "<Active>False</Active>", "<Caption>Klienci</Caption>", "<Fields Type=\"TKvGridViewFields\">"})
    EXPECT_TRUE(xml.contains(present)) << present << "\n" << xml.constData();
  TKvUITestView copy;
  streamer.FromXml(&copy, xml);
  EXPECT_FALSE(copy.ReadOnly());
  EXPECT_FALSE(copy.CanValidate());
  EXPECT_FALSE(copy.Active());
  // The identity is read from the text: a copy made by loading carries the GUID of its source.
  EXPECT_EQ(copy.GUID(), view.GUID());
  EXPECT_EQ(copy.Fields()->Count(), 1);
}

TEST(ViewStreamTest, AutoEditAndAutoEditingTheLaterOneReadWins) {
  TKvUITestView view;
  TKvXMLStreamer streamer;
  // Both elements set the same state, and they are applied in the order of the text: True is set
  // first and then overwritten by False. With the two swapped, the column would end up with
  // automatic editing on.
  streamer.FromXml(&view, QByteArrayLiteral("<Root><Fields Type=\"TKvGridViewFields\"><Item>"
                                            "<AutoEdit>True</AutoEdit><AutoEditing>False</AutoEditing>"
                                            "</Item></Fields></Root>"));
  ASSERT_EQ(view.Fields()->Count(), 1);
  EXPECT_FALSE(static_cast<TKvGridViewField*>(view.Fields()->Items(0))->AutoEdit());
}

}  // namespace
