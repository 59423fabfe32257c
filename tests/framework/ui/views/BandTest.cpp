/*
 * Checks how the bands of a banded view hold their column position: clamped or kept raw, followed
 * by the columns when a band moves, given by Add, copied by Assign and stored as XML. Much of this
 * depends on the schema state, which a KvViewSchemaStates(designing, loading) object sets.
 * StoreColIndex prepares positions for a test, while SetColIndex is the call whose clamping and
 * moving are checked.
 */
#include "ViewTestSupport.h"

#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/views/TKvGridBandedViewField.h"

#include <gtest/gtest.h>

namespace {

TKvBands* threeBands(TKvUITestBandedView& view) {
  TKvBands* bands = view.Bands();
  for (int i = 0; i < 3; ++i) bands->Add()->StoreColIndex(i);
  return bands;
}

TEST(BandTest, NewBandDefaults) {
  TKvUITestBandedView view;
  TKvBand* b = view.Bands()->Add();
  EXPECT_EQ(b->ColIndex(), -1);
  EXPECT_EQ(b->BandIndex(), -1);
  EXPECT_EQ(b->Width(), 200);
  EXPECT_EQ(b->FixedKind(), KvView::fkNone);
  EXPECT_TRUE(b->Caption().isEmpty());
}

TEST(BandTest, ColIndexIsClampedOnlyWhileDesigningAndNotLoading) {
  struct Case {
    bool designing, loading;
    int value, stored;
  };
  // Three bands allow positions 0 to 2. While designing, 7 becomes 2 and -3 becomes 0; outside
  // design, or while loading, the same values are stored as given.
  const Case cases[] = {{true, false, 7, 2},  {true, false, -3, 0}, {true, false, 1, 1},
                        {false, false, 7, 7}, {false, false, -3, -3}, {true, true, 7, 7}};
  for (const Case& c : cases) {
    KvViewSchemaStates states(c.designing, c.loading);
    TKvUITestBandedView view;
    TKvBands* bands = view.Bands();
    for (int i = 0; i < 3; ++i) bands->Add();
    // Starting at 1 makes both clamped results, 0 and 2, a visible change from the old position.
    bands->Items(0)->StoreColIndex(1);
    bands->Items(0)->SetColIndex(c.value);
    EXPECT_EQ(bands->Items(0)->ColIndex(), c.stored) << c.designing << c.loading << c.value;
  }
}

TEST(BandTest, MovingABandMovesItsColumns) {
  KvViewSchemaStates states(true, false);
  TKvUITestBandedView view;
  threeBands(view);
  auto* fields = static_cast<TKvGridBandedViewFields*>(view.Fields());
  auto* inBand1 = fields->Add();
  auto* alsoBand1 = fields->Add();
  auto* inBand2 = fields->Add();
  inBand1->SetBandIndex(1);
  alsoBand1->SetBandIndex(1);
  inBand2->SetBandIndex(2);
  // Columns name their band by position, so when the band at 1 goes to 0 its two columns must be
  // renumbered to 0, or they would belong to another band. The column of band 2 is outside the
  // move and keeps its number.
  view.Bands()->Items(1)->SetColIndex(0);
  EXPECT_EQ(view.Bands()->Items(1)->ColIndex(), 0);
  EXPECT_EQ(inBand1->BandIndex(), 0);
  EXPECT_EQ(alsoBand1->BandIndex(), 0);
  EXPECT_EQ(inBand2->BandIndex(), 2);
  // The same position after clamping changes nothing and moves nothing.
  inBand2->SetBandIndex(0);
  // -5 clamps to 0, which this band already has, so the column just put in band 0 must stay there.
  view.Bands()->Items(1)->SetColIndex(-5);
  EXPECT_EQ(inBand2->BandIndex(), 0);
  EXPECT_EQ(inBand1->BandIndex(), 0);
}

TEST(BandTest, AddTakesTheLastPositionWhileDesigning) {
  {
    // The inner block limits the design state to the first view; the view after it gets the plain
    // default of -1.
    KvViewSchemaStates states(true, false);
    TKvUITestBandedView view;
    EXPECT_EQ(view.Bands()->Add()->ColIndex(), 0);
    EXPECT_EQ(view.Bands()->Add()->ColIndex(), 1);
  }
  TKvUITestBandedView view;
  EXPECT_EQ(view.Bands()->Add()->ColIndex(), -1);
}

TEST(BandTest, AssignCopiesTheFive) {
  TKvUITestBandedView view;
  TKvBand* a = view.Bands()->Add();
  a->SetCaption(QStringLiteral("Dane"));
  a->StoreColIndex(2);
  a->SetBandIndex(1);
  // No design state is on here, so position 2 is copied as it is although the view has just two
  // bands.
  a->SetFixedKind(KvView::fkRight);
  a->SetWidth(120);
  TKvBand* b = view.Bands()->Add();
  b->Assign(a);
  EXPECT_EQ(b->Caption(), QStringLiteral("Dane"));
  EXPECT_EQ(b->ColIndex(), 2);
  EXPECT_EQ(b->BandIndex(), 1);
  EXPECT_EQ(b->FixedKind(), KvView::fkRight);
  EXPECT_EQ(b->Width(), 120);
}

TEST(BandTest, PositionsSurviveASave) {
  TKvUITestBandedView view;
  // -1 is the telling value: clamping on reading would turn it into 0.
  const int positions[] = {0, 2, -1};
  for (int p : positions) view.Bands()->Add()->StoreColIndex(p);
  view.Bands()->Items(1)->SetFixedKind(KvView::fkLeftDynamic);
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&view);
  EXPECT_TRUE(xml.contains("<ColIndex>0</ColIndex>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<ColIndex>-1</ColIndex>"));
  EXPECT_FALSE(xml.contains("<Width>")) << "the declared default is not written";
  // Read back while designing, as the designer reads a page: no clamping.
  KvViewSchemaStates states(true, false);
  TKvUITestBandedView copy;
  {
    // The scope marks the copy as being read, which keeps its positions raw although the schema is
    // being designed. It ends before the checks.
    KvElementReadScope reading(&copy);
    streamer.FromXml(&copy, xml);
  }
  ASSERT_EQ(copy.Bands()->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.Bands()->Items(i)->ColIndex(), positions[i]) << i;
  EXPECT_EQ(copy.Bands()->Items(1)->FixedKind(), KvView::fkLeftDynamic);
  EXPECT_EQ(copy.Bands()->Items(0)->Width(), 200);
}

TEST(BandTest, StoredBandWithoutPositionReadsMinusOne) {
  TKvUITestBandedView view;
  TKvXMLStreamer streamer;
  // The item has no ColIndex element, so the band keeps the value a new band starts with.
  streamer.FromXml(&view, QByteArrayLiteral(
                              "<Root><Name>gv</Name><Bands Type=\"TKvBands\"><Item><Caption>A</Caption></Item>"
                              "</Bands></Root>"));
  ASSERT_EQ(view.Bands()->Count(), 1);
  EXPECT_EQ(view.Bands()->Items(0)->ColIndex(), -1);
  EXPECT_EQ(view.Bands()->Items(0)->Caption(), QStringLiteral("A"));
}

}  // namespace
