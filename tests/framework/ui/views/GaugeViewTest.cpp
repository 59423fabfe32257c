// The gauge element and its scales as definitions: the options a scale type
// brings, the stored form, Assign, the changes reported and what each
// container accepts.

#include "ViewTestSupport.h"

#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/elements/TKvUISimpleItems.h"
#include "framework/ui/views/gauge/TKvUIGauge.h"

#include <gtest/gtest.h>

using namespace KvGaugeDef;

TEST(GaugeScaleDefinition, ScaleTypeBringsItsOptionsClass) {
  TKvUITestViewPage page;
  auto* scale = new TKvUIGaugeCustomScale(&page);
  page.AddElement(scale);
  EXPECT_EQ(scale->ScaleType(), stCircularScale);
  // A new scale already says circular but has no options object yet; only setting the type makes
  // one.
  EXPECT_EQ(scale->ScaleOptions(), nullptr);
  EXPECT_EQ(scale->AlignVert(), KvUi::avClient);
  KvViewSchemaStates states(true, false);

  // This sets the type the scale already has, yet it must create the options. An early return on
  // an equal type alone would leave them null.
  scale->SetScaleType(stCircularScale);
  auto* circular = qobject_cast<TKvUICircularScaleOptions*>(scale->ScaleOptions());
  ASSERT_NE(circular, nullptr);
  EXPECT_EQ(scale->ScaleOptionsClass(), &TKvUICircularScaleOptions::staticMetaObject);
  EXPECT_EQ(circular->View()->LabelOrientation(), loLeftToRight);
  circular->View()->SetLabelOrientation(loRadial);

  // Same type: the same object, nothing reported.
  int before = page.modified;
  // Now that options of the right class exist, the same call must keep them. Replacing the object
  // would lose the label orientation set above.
  scale->SetScaleType(stCircularScale);
  EXPECT_EQ(scale->ScaleOptions(), circular);
  EXPECT_EQ(page.modified, before);

  // Circular to digital: new options, DigitCount 5, no LabelOrientation.
  scale->SetScaleType(stDigitalScale);
  // The circular options have been replaced, so `circular` is not used from here on.
  auto* digital = qobject_cast<TKvUIDigitalScaleOptions*>(scale->ScaleOptions());
  ASSERT_NE(digital, nullptr);
  EXPECT_GT(page.modified, before);
  EXPECT_EQ(digital->View()->DigitCount(), 5);
  // The null cast shows that the digital view is not of the arc class, and the -1 on the next line
  // that it publishes no LabelOrientation, so there is none to store.
  EXPECT_EQ(qobject_cast<TKvGaugeArcQuantitativeScaleOptionsView*>(digital->OptionsView()), nullptr);
  EXPECT_EQ(digital->OptionsView()->metaObject()->indexOfProperty("LabelOrientation"), -1);
  EXPECT_TRUE(digital->Visible());
  EXPECT_TRUE(digital->OptionsView()->ShowBackground());

  // Other kinds: no options at all.
  for (TdxGaugeScaleType t : {stLinearScale, stCircularHalfScale, stContainerScale}) {
    // The first turn also checks that the digital options are dropped, not merely that none are
    // made.
    scale->SetScaleType(t);
    EXPECT_EQ(scale->ScaleOptions(), nullptr) << t;
    EXPECT_EQ(scale->ScaleOptionsClass(), nullptr) << t;
  }
}

TEST(GaugeScaleDefinition, StoredFormReadsBackAndAssignCopies) {
  KvRegisterUIClasses();
  TKvUIGaugeCustomScale scale;
  scale.SetName(QStringLiteral("skOtwarte"));
  scale.SetDataset(QStringLiteral("Wskazniki"));
  scale.SetField(QStringLiteral("otwarte"));
  scale.SetStyleName(QStringLiteral("Cosmic"));
  // The type has to be set first, because it creates the digital options that the next lines
  // change.
  scale.SetScaleType(stDigitalScale);
  auto* digital = qobject_cast<TKvUIDigitalScaleOptions*>(scale.ScaleOptions());
  // 3 instead of the default 5, and False instead of True below, so that both values are written
  // to the XML.
  digital->View()->SetDigitCount(3);
  digital->View()->SetShowBackground(false);

  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&scale);
  for (const char* s : {"<ScaleType>stDigitalScale</ScaleType>", "<DigitCount>3</DigitCount>", "<Field>otwarte</Field>",
                        "<StyleName>Cosmic</StyleName>", "<ShowBackground>False</ShowBackground>"})
    EXPECT_TRUE(xml.contains(s)) << s << "\n" << xml.constData();
  // Visible and AlignVert are still at their defaults, and a digital scale has no LabelOrientation
  // at all.
  for (const char* s : {"<LabelOrientation>", "<Visible>", "<AlignVert>"})
    EXPECT_FALSE(xml.contains(s)) << s << "\n" << xml.constData();

  // The options come before the type in the stored form; they still arrive.
  TKvUIGaugeCustomScale back;
  streamer.FromXml(&back, xml);
  EXPECT_EQ(back.ScaleType(), stDigitalScale);
  auto* backDigital = qobject_cast<TKvUIDigitalScaleOptions*>(back.ScaleOptions());
  ASSERT_NE(backDigital, nullptr);
  // Reading the type after the options must not replace them with new ones: that would give the
  // default 5 here instead of 3.
  EXPECT_EQ(backDigital->View()->DigitCount(), 3);
  EXPECT_FALSE(backDigital->View()->ShowBackground());
  EXPECT_EQ(back.StyleName(), QStringLiteral("Cosmic"));

  // A circular scale at its defaults still stores its type.
  TKvUIGaugeCustomScale fresh;
  // Circular is also the type a new scale starts with, but a new scale has no options. The type is
  // therefore written even though its value looks like the default.
  fresh.SetScaleType(stCircularScale);
  const QByteArray freshXml = streamer.ToXml(&fresh);
  EXPECT_TRUE(freshXml.contains("<ScaleType>stCircularScale</ScaleType>")) << freshXml.constData();
  EXPECT_FALSE(freshXml.contains("<LabelOrientation>")) << freshXml.constData();

  TKvUIGaugeCustomScale copy;
  copy.Assign(&scale);
  EXPECT_EQ(copy.Field(), QStringLiteral("otwarte"));
  EXPECT_EQ(copy.StyleName(), QStringLiteral("Cosmic"));
  EXPECT_EQ(copy.Dataset(), QStringLiteral("Wskazniki"));
  auto* copyDigital = qobject_cast<TKvUIDigitalScaleOptions*>(copy.ScaleOptions());
  ASSERT_NE(copyDigital, nullptr);
  // The copy needs an options object of its own; a shared one would let a change to one scale
  // alter the other.
  EXPECT_NE(copyDigital, digital);
  EXPECT_EQ(copyDigital->View()->DigitCount(), 3);
  EXPECT_FALSE(copyDigital->View()->ShowBackground());

  TKvUIGauge gauge;
  gauge.SetTransparent(true);
  // A child scale, so that the count at the end shows whether Assign copies the elements as well
  // as the gauge's own properties.
  gauge.AddElement(new TKvUIGaugeCustomScale(&gauge));
  const QByteArray gaugeXml = streamer.ToXml(&gauge);
  EXPECT_TRUE(gaugeXml.contains("<Transparent>True</Transparent>")) << gaugeXml.constData();
  TKvUIGauge gaugeCopy;
  gaugeCopy.Assign(&gauge);
  EXPECT_TRUE(gaugeCopy.Transparent());
  EXPECT_EQ(gaugeCopy.Count(), 1);
}

TEST(GaugeScaleDefinition, LightChangesAndWhatIsNotReported) {
  TKvUITestViewPage page;
  auto* gauge = new TKvUIGauge(&page);
  page.AddElement(gauge);
  auto* scale = new TKvUIGaugeCustomScale(gauge);
  gauge->AddElement(scale);
  // Done before the design state is on: it only prepares the circular options that the first rows
  // of the table change.
  scale->SetScaleType(stCircularScale);
  KvViewSchemaStates states(true, false);
  // The options are looked up at each call rather than held, because changing the scale type
  // replaces them. The cast gives null for another type, so each helper works only while its own
  // type is set.
  auto circularView = [scale] { return qobject_cast<TKvUICircularScaleOptions*>(scale->ScaleOptions())->View(); };
  auto digitalView = [scale] { return qobject_cast<TKvUIDigitalScaleOptions*>(scale->ScaleOptions())->View(); };
  // The rows run in order on one scale and depend on it: a "same" row repeats a value set earlier,
  // rows using circularView stand before the change to digital, and rows using digitalView stand
  // between that change and the clearing of the options class. Label orientation is the one real
  // change that is expected to go unreported.
  const struct {
    const char* what;
    std::function<void()> change;
    bool reported;
  } cases[] = {
      {"field", [scale] { scale->SetField(QStringLiteral("procent")); }, true},
      {"same field", [scale] { scale->SetField(QStringLiteral("procent")); }, false},
      {"style", [scale] { scale->SetStyleName(QStringLiteral("Retro")); }, true},
      {"label orientation", [&] { circularView()->SetLabelOrientation(loCircular); }, false},
      {"show background", [&] { circularView()->SetShowBackground(false); }, true},
      {"options visible", [scale] { scale->ScaleOptions()->SetVisible(false); }, true},
      {"same type", [scale] { scale->SetScaleType(stCircularScale); }, false},
      {"type", [scale] { scale->SetScaleType(stDigitalScale); }, true},
      {"digit count", [&] { digitalView()->SetDigitCount(3); }, true},
      {"same digit count", [&] { digitalView()->SetDigitCount(3); }, false},
      {"options class", [scale] { scale->SetScaleOptionsClass(nullptr); }, true},
      {"transparent", [gauge] { gauge->SetTransparent(true); }, true},
  };
  for (const auto& c : cases) {
    const int before = page.modified;
    c.change();
    // Only growth of the counter is compared, so a change that reports several times still counts
    // as reported.
    EXPECT_EQ(page.modified > before, c.reported) << c.what;
  }
}

TEST(GaugeScaleDefinition, AGaugeTakesScalesOnlyAndAScaleNothing) {
  TKvUIGauge gauge;
  TKvUIGaugeCustomScale scale, other;
  TKvUILabel label;
  // Validate only answers the question; nothing is added, so these objects on the stack keep no
  // links to each other.
  EXPECT_TRUE(gauge.Validate(&scale));
  EXPECT_FALSE(gauge.Validate(&label));
  // Even another scale is refused: scales do not nest.
  EXPECT_FALSE(scale.Validate(&other));
  EXPECT_FALSE(scale.Validate(&label));
}
