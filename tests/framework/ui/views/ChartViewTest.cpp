// The chart view's definition: published order and defaults, the stored
// form, light changes (items added, changed and removed too), Caption and
// the title, Assign, and the missing data source.

#include "ViewTestSupport.h"
#include "KvFixturePageForm.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/views/chart/TKvUIChartView.h"

#include <QtCore/QMetaProperty>
#include <gtest/gtest.h>

namespace {

// Names the properties from index `from` to the end. Qt numbers inherited properties first, so
// passing a base class's propertyCount leaves out everything the base publishes.
QStringList published(const QMetaObject* mo, int from) {
  QStringList out;
  for (int i = from; i < mo->propertyCount(); ++i) out << QString::fromLatin1(mo->property(i).name());
  return out;
}

// Gives the view values that differ from its defaults, so that they show up in the stored form.
// The two series differ on purpose: the first has a caption format and the second has none, which
// lets the tests see that order and content are kept.
void fill(TKvUIChartView& v) {
  v.SetName(QStringLiteral("wykres"));
  v.SetDataset(QStringLiteral("SPRZEDAZ"));
  v.SetDiagramType(KvChartUi::dtLine);
  v.Categories()->SetFieldName(QStringLiteral("KONTRAHENT"));
  v.Categories()->SetSortOrder(KvView::soDescending);
  TKvChartSerie* s = v.Series()->Add();
  s->SetFieldName(QStringLiteral("WARTOSC"));
  s->SetValueCaptionFormat(QStringLiteral("#,##0.00"));
  v.Series()->Add()->SetFieldName(QStringLiteral("ILOSC"));
  v.DataGroups()->Add()->SetFieldName(QStringLiteral("MIASTO"));
  // Also sets the title's text, which is why the tests expect this string in the title without
  // setting it there.
  v.SetCaption(QStringLiteral("Sprzedaż"));
  v.SetSyncWithView(QStringLiteral("tabela"));
}

TEST(ChartViewDefinition, PublishedOrderAndDefaults) {
  TKvUIChartView v;
  const QStringList props = published(&TKvUIChartView::staticMetaObject, TKvUICustomView::staticMetaObject.propertyCount());
  // The lists are compared element by element, so moving a property declaration fails the test
  // just as adding or removing one does.
  EXPECT_EQ(props, (QStringList{"Active", "Caption", "Dataset", "Fields", "ReadOnly", "Categories", "DataGroups",
                                "DiagramType", "GridMode", "LegendOrientation", "LegendPosition", "PopupMenu",
                                "Series", "Title", "SyncWithView"}));
  EXPECT_EQ(v.GetClassDescription(), QStringLiteral("ChartView"));
  EXPECT_EQ(v.DiagramType(), KvChartUi::dtColumn);
  EXPECT_TRUE(v.GridMode());
  EXPECT_TRUE(v.ReadOnly());
  EXPECT_FALSE(v.PopupMenu());
  EXPECT_EQ(v.Title()->Position(), KvChartUi::cppDefault);
  // GetViewFieldsClass answers with something callable; calling it with the view makes the fields
  // object whose class name is checked.
  EXPECT_EQ(v.GetViewFieldsClass()(&v)->metaObject()->className(), QByteArray("TKvChartViewFields"));

  TKvXMLStreamer streamer;
  const QByteArray empty = streamer.ToXml(&v);
  // A value equal to its default must leave no element behind, so a new view's XML has none of
  // these tags.
  for (const char* tag : {"<DiagramType>", "<GridMode>", "<PopupMenu>", "<LegendPosition>", "<Active>", "<SortOrder>"})
    EXPECT_FALSE(empty.contains(tag)) << tag << "\n" << empty.constData();
}

TEST(ChartViewDefinition, StoredFormRoundTrips) {
  TKvUIChartView v;
  fill(v);
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&v);
  // The search compares raw bytes, so the non-ASCII title matches only while this source and the
  // streamer use the same encoding. The Text element comes from the title, which the caption
  // filled.
  for (const char* text : {"<DiagramType>dtLine</DiagramType>", "<SortOrder>soDescending</SortOrder>",
                           "<ValueCaptionFormat>#,##0.00</ValueCaptionFormat>", "<FieldName>MIASTO</FieldName>",
                           "<Text>Sprzedaż</Text>", "<SyncWithView>tabela</SyncWithView>"})
    EXPECT_TRUE(xml.contains(text)) << text << "\n" << xml.constData();
  TKvUIChartView back;
  streamer.FromXml(&back, xml);
  EXPECT_EQ(back.DiagramType(), KvChartUi::dtLine);
  // ASSERT stops the test here if a series was lost, before the lines below ask for items 0 and 1.
  ASSERT_EQ(back.Series()->Count(), 2);
  EXPECT_EQ(back.Series()->GetItem(0)->ValueCaptionFormat(), QStringLiteral("#,##0.00"));
  EXPECT_EQ(back.Series()->GetItem(1)->FieldName(), QStringLiteral("ILOSC"));
  ASSERT_EQ(back.DataGroups()->Count(), 1);
  EXPECT_EQ(back.Categories()->SortOrder(), KvView::soDescending);
  EXPECT_EQ(back.Title()->Text(), QStringLiteral("Sprzedaż"));
  EXPECT_EQ(back.Caption(), QStringLiteral("Sprzedaż"));
}

TEST(ChartViewDefinition, CaptionSetsTheTitle) {
  TKvUIChartView v;
  v.SetCaption(QStringLiteral("Ilości"));
  EXPECT_EQ(v.Title()->Text(), QStringLiteral("Ilości"));
  // The link goes one way: the caption writes the title, but a title changed by itself leaves the
  // caption alone.
  v.Title()->SetText(QStringLiteral("Inny"));
  EXPECT_EQ(v.Caption(), QStringLiteral("Ilości"));
}

TEST(ChartViewDefinition, AssignTwiceKeepsOneCopyOfTheSeriesAndGroups) {
  TKvUIChartView src;
  fill(src);
  TKvUIChartView copy;
  // A series the source does not have. It must be gone after Assign: if Assign appended instead of
  // replacing, two calls would leave 1 + 2 + 2 = 5 series rather than 2.
  copy.Series()->Add()->SetFieldName(QStringLiteral("STARA"));
  copy.Assign(&src);
  copy.Assign(&src);
  ASSERT_EQ(copy.Series()->Count(), 2);
  EXPECT_EQ(copy.Series()->GetItem(0)->FieldName(), QStringLiteral("WARTOSC"));
  EXPECT_EQ(copy.Series()->GetItem(0)->ValueCaptionFormat(), QStringLiteral("#,##0.00"));
  EXPECT_EQ(copy.DataGroups()->Count(), 1);
  EXPECT_EQ(copy.DiagramType(), KvChartUi::dtLine);
  EXPECT_EQ(copy.Categories()->FieldName(), QStringLiteral("KONTRAHENT"));
  EXPECT_EQ(copy.Title()->Text(), QStringLiteral("Sprzedaż"));
  EXPECT_EQ(copy.SyncWithView(), QStringLiteral("tabela"));
  // The source is unchanged.
  EXPECT_EQ(src.Series()->Count(), 2);
  TKvXMLStreamer streamer;
  // The name is cut from both texts, so the comparison holds whether or not Assign copies it,
  // while any other stored difference still fails.
  EXPECT_EQ(streamer.ToXml(&copy).replace("<Name>wykres</Name>", ""), streamer.ToXml(&src).replace("<Name>wykres</Name>", ""));
}

TEST(ChartViewDefinition, EveryChangeIsALightChangeOfThePage) {
  TKvUITestViewPage page;
  auto* v = new TKvUIChartView(&page);
  page.AddElement(v);
  // Turns on designing without loading, the state in which changes are reported to the page.
  KvViewSchemaStates states(true, false);
  // Each change reports (the page's counter grows), a same value does not.
  auto step = [&](const char* what, const std::function<void()>& change, bool reports = true) {
    // The count is taken afresh for each step, and growth by any amount passes, so a change may
    // report more than once.
    const int before = page.modified;
    change();
    if (reports) EXPECT_GT(page.modified, before) << what;
    else EXPECT_EQ(page.modified, before) << what;
  };
  // The steps share one view and build on each other: the repeated diagram type needs the step
  // before it, and the changes to item 0 need the additions before them. Removing the series
  // therefore comes last.
  step("diagram", [&] { v->SetDiagramType(KvChartUi::dtPie); });
  step("same diagram", [&] { v->SetDiagramType(KvChartUi::dtPie); }, false);
  step("categories", [&] { v->Categories()->SetFieldName(QStringLiteral("A")); });
  step("title", [&] { v->Title()->SetPosition(KvChartUi::cppBottom); });
  step("series added", [&] { v->Series()->Add(); });
  // An item's own change has to travel through its collection and the view to reach the page.
  step("series changed", [&] { v->Series()->GetItem(0)->SetFieldName(QStringLiteral("B")); });
  step("group added", [&] { v->DataGroups()->Add(); });
  step("group changed", [&] { v->DataGroups()->GetItem(0)->SetSortOrder(KvView::soAscending); });
  step("series removed", [&] { v->Series()->Delete(0); });
}

TEST(ChartViewDefinition, ComposingNeedsADataSource) {
  TKvUIChartView v;
  v.SetName(QStringLiteral("wykres"));
  KvFixturePageForm form;
  try {
    v.Compose(form.layout->root());
    // FAIL records the failure and returns from the test, so it does not end up in the catch
    // below.
    FAIL() << "no data source";
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [wykres]"));
  }
  // The refusal must leave no half-made runtime view behind.
  EXPECT_EQ(v.RuntimeView(), nullptr);
}

}  // namespace
