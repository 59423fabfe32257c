/*
 * Loads holidays from the kdw table of real PostgreSQL databases into the GUI data module and
 * checks when its initialized flag changes. One test inserts two rows for 2099, installs the open
 * connection as the persistence context and lets the module read them; the other installs an empty
 * context so that the read throws. The context is shared by the whole process, so it is installed
 * before the module loads and reset afterwards.
 */
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/os/KvSettings.h"
#include "support/KvTestConnectionDef.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>

#include <gtest/gtest.h>

namespace {

void exec(KvConnection& c, const QString& sql) {
  KvCommand cmd(nullptr, sql);
  cmd.setConnection(&c);
  cmd.execute();
}

// Counts over every location, so a second load that repeated the rows or added another location
// would push the result past 2.
int holidaysOn(const TkvGUIDataModule& module, const QDate& a, const QDate& b) {
  int n = 0;
  for (const KvHolidayLocation& l : const_cast<TkvGUIDataModule&>(module).SchedulerHolidays().Locations())
    for (const KvHoliday& h : l.holidays)
      if (h.date == a || h.date == b) ++n;
  return n;
}

}  // namespace

// In both flavours: the holidays are read once into one visible location, a
// shown hint does not make the next scheduler view read them again.
TEST(GuiHolidays, ReadOnceFromKdwInBothFlavours) {
  KV_REQUIRE_PG();
  QTemporaryDir dir;
  KvSettings::installUser(std::make_unique<KvSettings>(dir.filePath(QStringLiteral("Kavrin.ini"))));
  for (const char* database : {"kavrin_test", "vdq"}) {
    SCOPED_TRACE(database);
    KvConnection c;
    c.setConnectionName(QStringLiteral("TEST_HOLIDAYS"));
    const KvConnectionDef def = kvTestConnectionDef(QStringLiteral("TEST_HOLIDAYS"), QString::fromLatin1(database));
    for (const auto& p : def.params()) c.params().setValue(p.first, p.second);
    c.open();
    const QDate a(2099, 12, 24), b(2099, 12, 26);
    // A failed ASSERT further down returns before the closing DELETE, so rows of an earlier run
    // may still be there and would spoil the count of 2.
    exec(c, QStringLiteral("DELETE FROM kdw WHERE dzien IN ('2099-12-24', '2099-12-26')"));
    exec(c, QStringLiteral("INSERT INTO kdw(dzien, opis) VALUES ('2099-12-24', 'Wigilia'), ('2099-12-26', 'Drugi dzień')"));
    KvPersistenceContext::Install(KvPersistenceContext{&c, 1, 0});
    {
      // The enclosing block ends the module's life before the context is reset and the connection
      // is destroyed.
      TkvGUIDataModule module(QStringList{QStringLiteral("kavrin")});
      EXPECT_FALSE(module.SchedulerHolidaysInitialized());
      module.SchedulerHolidaysInitialize();
      EXPECT_TRUE(module.SchedulerHolidaysInitialized());
      ASSERT_EQ(module.SchedulerHolidays().Locations().size(), 1);
      const KvHolidayLocation& location = module.SchedulerHolidays().Locations().first();
      EXPECT_TRUE(location.visible);
      EXPECT_EQ(location.name, "Kavrin");
      EXPECT_EQ(holidaysOn(module, a, b), 2);
      bool found = false;
      // The table may hold other holidays as well, so the text is looked up by date and not by
      // position.
      for (const KvHoliday& h : location.holidays)
        if (h.date == a) found = h.text == QStringLiteral("Wigilia");
      EXPECT_TRUE(found);

      // A hint is shown; the next view asks again: nothing is added.
      QObject target;
      QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
      QCoreApplication::sendEvent(&target, &help);
      EXPECT_TRUE(module.SchedulerHolidaysInitialized());
      module.SchedulerHolidaysInitialize();
      EXPECT_EQ(module.SchedulerHolidays().Locations().size(), 1);
      EXPECT_EQ(holidaysOn(module, a, b), 2);
    }
    KvPersistenceContext::Reset();
    exec(c, QStringLiteral("DELETE FROM kdw WHERE dzien IN ('2099-12-24', '2099-12-26')"));
  }
  KvSettings::installUser(nullptr);
}

TEST(GuiHolidays, FailingQueryLeavesTheFlagFalse) {
  KvPersistenceContext::Reset();
  // With this default context the load throws. The flag must then stay false, and no partly filled
  // location may remain.
  KvPersistenceContext::Install(KvPersistenceContext{});
  TkvGUIDataModule module(QStringList{QStringLiteral("kavrin")});
  EXPECT_ANY_THROW(module.SchedulerHolidaysInitialize());
  EXPECT_FALSE(module.SchedulerHolidaysInitialized());
  EXPECT_TRUE(module.SchedulerHolidays().Locations().isEmpty());
  KvPersistenceContext::Reset();
}
