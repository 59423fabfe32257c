// Gauges on a page over the test server: a gauge control in its layout
// item, a dial and a digital read-out that follow the current record, a
// scale without a field that shows nothing, kinds without a runtime scale.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/views/gauge/TKvUIGauge.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace KvGaugeDef;

namespace {

// Holds one gauge with four scales over the dataset Wskazniki, set up in the constructor but not
// yet placed. Composing is a step of its own, so a test can hand the same gauge another parent and
// look at the failure.
struct KvGaugePage {
  KvGaugePage() {
    gauge = new TKvUIGauge();
    gauge->SetName(QStringLiteral("gWskazniki"));
    auto add = [&](const char* name, TdxGaugeScaleType type, const char* field) {
      auto* s = new TKvUIGaugeCustomScale(gauge);
      s->SetName(QString::fromLatin1(name));
      s->SetDataset(QStringLiteral("Wskazniki"));
      s->SetField(QString::fromLatin1(field));
      s->SetScaleType(type);
      gauge->AddElement(s);
      return s;
    };
    dial = add("skProcent", stCircularScale, "procent");
    digits = add("skOtwarte", stDigitalScale, "otwarte");
    // The cast result is used without a check, so the scale must already carry digital options
    // here; add() has given it stDigitalScale. Three digits are what make 1234 too long in the
    // second record.
    qobject_cast<TKvUIDigitalScaleOptions*>(digits->ScaleOptions())->View()->SetDigitCount(3);
    empty = add("skPusta", stDigitalScale, "");
    linear = add("skLiniowa", stLinearScale, "procent");
    // Set before compose(), as all four scales name the same dataset and the first test expects
    // dial and digits to hang on one data source.
    form.reuseProviders = true;
    form.resize(900, 300);
  }
  // The body of a destructor runs before the members are destroyed, so the gauge goes while the
  // form and its layout still exist.
  ~KvGaugePage() { delete gauge; }
  void compose() {
    gauge->Compose(form.layout->root());
    form.show();
    QApplication::processEvents();
  }
  // Goes through the dial's provider, so it can be used only after a successful compose().
  KvDataSet* ds() const { return dial->CurrentProvider()->DataSet(); }
  KvFixturePageForm form;
  TKvUIGauge* gauge;
  TKvUIGaugeCustomScale *dial, *digits, *empty, *linear;
};

}  // namespace

class GaugeViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    // The rows pair the cases: an ordinary value in both fields, then a null dial with a number
    // too long for the digits, then a full dial with null digits.
    pg.start(QStringLiteral("GAUGE_ADMIN"), QStringLiteral("wsk"), QStringLiteral("id integer PRIMARY KEY, procent numeric(5,2), otwarte integer"),
             {QStringLiteral("INSERT INTO %1 VALUES (1, 25, 7), (2, NULL, 1234), (3, 100, NULL)")});
    def = pg.define(QStringLiteral("Wskazniki"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "", false, "", KvDef::pfInKey | KvDef::pfInWhere},
                     {"procent", KvDef::ftBCD},
                     {"otwarte", KvDef::ftInteger}});
  }
  void TearDown() override {
    // The page goes first, while the table its dataset reads is still there. On an empty pointer
    // reset() does nothing, so a test that opened no page ends the same way.
    page.reset();
    pg.finish();
  }
  std::unique_ptr<KvGaugePage> page;
};

TEST_F(GaugeViewPg, ScalesFollowTheCurrentRecord) {
  page = std::make_unique<KvGaugePage>();
  KvGaugePage& p = *page;
  p.compose();
  KvGaugeControl* control = p.gauge->GaugeControl();
  ASSERT_NE(control, nullptr) << ui.scripted().texts().join('\n').toStdString();
  // One layout item, its caption hidden; the control fills the form's width.
  auto* item = qobject_cast<KvLayoutControlItem*>(p.gauge->LayoutItem());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->caption(), QStringLiteral("Widok, licznik"));
  EXPECT_FALSE(item->captionOptions().visible);
  EXPECT_TRUE(control->isVisible());
  EXPECT_GT(control->width(), 400);

  // Circular, digital and the digital one without a field; the linear kind makes none.
  ASSERT_EQ(control->scales().size(), 3);
  auto* dial = qobject_cast<TKvGaugeDBCircularScale*>(p.dial->RuntimeScale());
  auto* digits = qobject_cast<TKvGaugeDBDigitalScale*>(p.digits->RuntimeScale());
  auto* empty = qobject_cast<TKvGaugeDBDigitalScale*>(p.empty->RuntimeScale());
  ASSERT_TRUE(dial && digits && empty);
  EXPECT_EQ(p.linear->RuntimeScale(), nullptr);
  EXPECT_EQ(dial->GetView(), p.dial);
  EXPECT_EQ(dial->ranges().size(), 1);
  EXPECT_EQ(digits->digitCount(), 3);
  // Both scales share one data source, so a single next() on the dial's dataset moves the digits
  // too.
  EXPECT_EQ(digits->dataBinding()->dataSource(), p.dial->CurrentProvider()->DataSource());

  // The needle starts at 225 degrees and sweeps 270 clockwise over the range: 25 of 100 gives 225
  // - 67.5 = 157.5, and 100 gives -45.
  EXPECT_DOUBLE_EQ(dial->needleAngle(), 225 - 270 * 0.25);
  EXPECT_EQ(digits->displayText(), QStringLiteral("  7"));
  // No digit count was set on this scale, so it shows five blanks where the read-out set to three
  // shows three.
  EXPECT_EQ(empty->displayText(), QStringLiteral("     "));
  EXPECT_FALSE(empty->value().isValid());

  p.ds()->next();
  EXPECT_DOUBLE_EQ(dial->needleAngle(), 225);  // Null: the minimum
  // 1234 needs four places and only three exist, so dashes stand in for a cut-off number. A null
  // shows blanks instead, which keeps the two cases apart.
  EXPECT_EQ(digits->displayText(), QStringLiteral("---"));
  p.ds()->next();
  EXPECT_DOUBLE_EQ(dial->needleAngle(), -45);
  EXPECT_EQ(digits->displayText(), QStringLiteral("   "));
  EXPECT_EQ(empty->displayText(), QStringLiteral("     "));
}

TEST_F(GaugeViewPg, AGaugeOutsideALayoutGroupIsNamedAndMakesNothing) {
  page = std::make_unique<KvGaugePage>();
  QObject notAGroup;
  try {
    page->gauge->Compose(&notAGroup);
    // FAIL() returns from the test, so the checks after the catch block run only when the
    // exception was thrown.
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Widok [gWskazniki] można umieścić tylko w grupie układu"));
  }
  EXPECT_EQ(page->gauge->GaugeControl(), nullptr);
  EXPECT_EQ(page->dial->RuntimeScale(), nullptr);
}
