#include "UiTestSupport.h"

#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace {

// Classes of the start-up list that element kinds still to come bring with
// them; each kind takes its names off this list when it registers them.
const QStringList kPending = {
    "TKvUIWizard", "TKvUIWizardPage", "TKvUIApp", "TKvUIPage",
    "TKvUIWorkCenter", "TKvUIObjectWorkList", "TKvUIQuickActivityFloorplan", "TKvUIObjectInstanceFloorplan",
    "TKvUIInfoPattern", "TKvUITreeView",
    "TKvUIPivotView", "TKvUICardView", "TKvUIGridBandedView",
    "TKvUIVerticalGridView", "TKvUIVerticalView",
    "TKvPrivilegesMainForm"};

// Abstract classes of the list: findable, not creatable.
const QStringList kAbstract = {"TKvUIContainer"};

TEST(RegisterUIClassesTest, ThirteenGroupsOf158Entries) {
  const auto& groups = KvUIClassGroups();
  ASSERT_EQ(groups.size(), 13);
  const int sizes[] = {6, 2, 16, 3, 4, 1, 20, 1, 6, 2, 1, 35, 61};
  int total = 0;
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(groups[i].size(), sizes[i]) << "group " << i + 1;
    total += int(groups[i].size());
  }
  EXPECT_EQ(total, 158);
  EXPECT_EQ(groups[0].first(), "TKvUIElement");
  EXPECT_EQ(groups[9].first(), "TKvLayoutGroup");
  EXPECT_EQ(groups[11].count("TKvLookupComboBoxProperties"), 2);  // listed twice, harmless
}

TEST(RegisterUIClassesTest, EveryListedClassIsFoundByName) {
  KvRegisterUIClasses();
  KvRegisterUIClasses();  // repeats do nothing
  for (const QStringList& group : KvUIClassGroups()) {
    for (const QString& name : group) {
      if (kPending.contains(name)) {
        // A kind that has landed must take its names off the pending list.
        EXPECT_EQ(KvClassRegistry::Find(name), nullptr) << name.toStdString() << " is registered: unlist it";
        continue;
      }
      ASSERT_NE(KvClassRegistry::Find(name), nullptr) << name.toStdString();
      EXPECT_EQ(KvClassRegistry::CanCreate(name), !kAbstract.contains(name)) << name.toStdString();
      if (kAbstract.contains(name)) continue;
      std::unique_ptr<QObject> made(KvClassRegistry::Create(name));
      EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), name);
    }
  }
  const QStringList names = KvClassRegistry::Names();
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

TEST(RegisterUIClassesTest, AncestorsAreFindable) {
  KvRegisterUIClasses();
  EXPECT_NE(KvClassRegistry::Find("TKvUICustomLayoutGroup"), nullptr);
  EXPECT_FALSE(KvClassRegistry::CanCreate("TKvUICustomLayoutGroup"));
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvUILayoutGroup", "TKvUIElement"));
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvLayoutGroup", "KvLayoutGroup"));
  EXPECT_EQ(KvClassRegistry::Find("TKvUINoSuchClass"), nullptr);
}

}  // namespace
