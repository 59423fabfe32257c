// The scheduler view's definition: defaults, stored form, Assign and which
// changes are reported.

#include "ViewTestSupport.h"
#include "KvFixturePageForm.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"
#include "platform/widgets/scheduler/KvDateNavigator.h"

#include <gtest/gtest.h>

using KvSchedulerDef::svtDay;
using KvSchedulerDef::svtGantt;

TEST(SchedulerViewDefinition, DefaultsAndStoredForm) {
  TKvUISchedulerView view;
  EXPECT_EQ(view.SchedulerViewType(), svtDay);
  EXPECT_TRUE(view.DateNavigator()->Visible());
  EXPECT_TRUE(view.ReadOnly());
  EXPECT_TRUE(view.Active());
  EXPECT_FALSE(view.EventOperations()->Creating());
  EXPECT_TRUE(view.SchedulerFields()->Start().isEmpty());
  view.SetName(QStringLiteral("schTerminy"));
  view.SetDataset(QStringLiteral("Terminy"));
  view.SetSchedulerViewType(KvSchedulerDef::svtWeek);
  view.SetReadOnly(false);
  view.EventOperations()->SetMoving(true);
  view.SchedulerFields()->SetStart(QStringLiteral("poczatek"));
  view.SchedulerFields()->SetTaskLinksField(QStringLiteral("powiazania"));
  // The half is exact in binary floating point, so the later equality checks need no tolerance,
  // and it shows that the fraction survives storing and copying.
  view.DateNavigator()->SetDate(46000.5);

  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&view);
  for (const char* s : {"<SchedulerViewType>svtWeek</SchedulerViewType>", "<Moving>True</Moving>", "<Start>poczatek</Start>",
                        "<TaskLinksField>powiazania</TaskLinksField>", "<ReadOnly>False</ReadOnly>"})
    EXPECT_TRUE(xml.contains(s)) << s << "\n" << xml.constData();
  // Creating is still False and Active still True, their defaults, so neither may be written, nor
  // may an empty Caption pair. ReadOnly appears above because it was turned off, its default being
  // True.
  for (const char* s : {"<Creating>", "<Caption></Caption>", "<Active>"}) EXPECT_FALSE(xml.contains(s)) << s << "\n" << xml.constData();

  // Read into the Gantt class, the definition must still come out as svtWeek: the stored type
  // decides, not the class of the receiving object.
  TKvUIGanttSchedulerView back;
  streamer.FromXml(&back, xml);
  EXPECT_EQ(back.SchedulerViewType(), KvSchedulerDef::svtWeek);
  EXPECT_TRUE(back.EventOperations()->Moving());
  EXPECT_EQ(back.SchedulerFields()->Start(), QStringLiteral("poczatek"));
  EXPECT_EQ(back.DateNavigator()->Date(), 46000.5);

  // Assign has to reach the nested operations, fields and navigator objects too. ReadOnly starts
  // as True in a new view, so False here proves that it was copied.
  TKvUISchedulerView copy;
  copy.Assign(&view);
  EXPECT_EQ(copy.SchedulerViewType(), KvSchedulerDef::svtWeek);
  EXPECT_TRUE(copy.EventOperations()->Moving());
  EXPECT_EQ(copy.SchedulerFields()->TaskLinksField(), QStringLiteral("powiazania"));
  EXPECT_EQ(copy.DateNavigator()->Date(), 46000.5);
  EXPECT_FALSE(copy.ReadOnly());
}

TEST(SchedulerViewDefinition, ViewTypeOperationsCaptionAndLocationReportTheirChanges) {
  TKvUITestViewPage page;
  auto* view = new TKvUISchedulerView(&page);
  page.AddElement(view);
  // Changes are reported while the schema is designed.
  KvViewSchemaStates states(true, false);
  // The rows share one view and must run in this order: the second is a repeat only because the
  // first already set svtGantt.
  const struct {
    const char* what;
    std::function<void()> change;
    int reports;
  } cases[] = {
      {"view type", [view] { view->SetSchedulerViewType(svtGantt); }, 1},
      {"same view type", [view] { view->SetSchedulerViewType(svtGantt); }, 0},
      {"an operation", [view] { view->EventOperations()->SetSizing(true); }, 1},
      {"caption field", [view] { view->SchedulerFields()->SetCaption(QStringLiteral("temat")); }, 1},
      {"location field", [view] { view->SchedulerFields()->SetLocation(QStringLiteral("miejsce")); }, 1},
      {"start field", [view] { view->SchedulerFields()->SetStart(QStringLiteral("poczatek")); }, 0},
      {"navigator", [view] { view->DateNavigator()->SetVisible(false); }, 0},
  };
  for (const auto& c : cases) {
    // modified keeps growing over the rows, so each row is judged by its difference.
    const int before = page.modified;
    c.change();
    EXPECT_EQ(page.modified - before, c.reports) << c.what;
  }
}

TEST(SchedulerViewDefinition, ComposingNeedsADataSourceAndALayoutGroup) {
  TKvUISchedulerView view;
  view.SetName(QStringLiteral("schTerminy"));
  // The first call passes the layout's root while Dataset is empty, so the message must be about
  // Dataset. The second has a Dataset but a plain QObject as parent, which isolates the check for
  // a layout group.
  KvFixturePageForm form;
  try {
    view.Compose(form.layout->root());
    // FAIL records the failure and returns from the test, so the catch is reached only when
    // Compose throws.
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [schTerminy]"));
  }
  view.SetDataset(QStringLiteral("Terminy"));
  QObject notAGroup;
  try {
    view.Compose(&notAGroup);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Widok [schTerminy] można umieścić tylko w grupie układu"));
  }
  // Neither refusal may leave a scheduler behind.
  EXPECT_EQ(view.Scheduler(), nullptr);
}
