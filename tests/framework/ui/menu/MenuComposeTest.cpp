// Menu nodes composed into the bars of a form's bar manager.
#include "RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"

#include <QtGui/QAction>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the requested name before deciding the outcome, so a failed opening is logged too. BRAK
// throws; other names return null and create no widget.
class PagesOpened : public IKvPageOpener {
 public:
  QWidget* OpenPage(TKvCustomPageLink* link) override {
    opened << link->Page();
    if (link->Page() == "BRAK") throw EKvException(QStringLiteral("Nie znaleziono strony [BRAK]"));
    return nullptr;
  }
  QWidget* OpenPageByName(const QString& name) override {
    opened << name;
    if (name == "BRAK") throw EKvException(QStringLiteral("Nie znaleziono strony [BRAK]"));
    return nullptr;
  }
  QStringList opened;
};

// The parent is used twice: as the constructor argument and as the node that Add appends the new
// one to.
template <class T>
T* add(TKvGUIMenuComposite* parent, const QString& caption) {
  auto* n = new T(parent);
  n->SetCaption(caption);
  parent->Add(n);
  return n;
}

// Keeps the order of the links, so one comparison checks both content and sequence.
QStringList captions(KvBarItemLinks* links) {
  QStringList out;
  for (int i = 0; i < links->count(); ++i) out << links->at(i)->item->caption();
  return out;
}

TEST(MenuComposeTest, AFolderFillsTheBarOfItsCaption) {
  ScopedRecordingUi ui;
  auto opener = std::make_unique<PagesOpened>();
  // Install takes over the unique_ptr, so this raw pointer is the way to read the records. It must
  // not be used once the previous opener is back in place.
  PagesOpened* pages = opener.get();
  auto previous = KvPageOpener::Install(std::move(opener));

  QWidget form;
  KvBarManager manager(&form);
  KvBar* bar = manager.addToolBar(QStringLiteral("Pasek1"));
  // Compose finds the bar by this caption, which has to equal the folder's. The name Pasek1 plays
  // no part in the match.
  bar->setCaption(QStringLiteral("Sprzedaż"));

  TKvGUIMenuApp root;
  auto* folder = add<TKvGUIMenuToolbar>(&root, "Sprzedaż");
  auto* list = add<TKvGUIMenuPage>(folder, "Faktury");
  list->SetPageName("FAKTURY");
  list->SetImageIndex(157);
  auto* more = add<TKvGUIMenuSubItem>(folder, "Więcej");
  add<TKvGUIMenuPage>(more, "Zepsuta")->SetPageName("BRAK");
  auto* off = add<TKvGUIMenuPage>(more, "Wyłączona");
  off->SetPageName("WYL");
  off->SetEnabled(false);

  // No link list is passed, so the folder has to look up its own bar in the manager.
  folder->Compose(&manager, nullptr);
  EXPECT_FALSE(bar->allowClose);
  EXPECT_FALSE(bar->allowCustomizing);
  EXPECT_FALSE(bar->allowQuickCustomizing);
  ASSERT_EQ(captions(bar->itemLinks()), QStringList({"Faktury", "Więcej"}));
  // Links follow the order of Add: index 0 is the page, a button with the node's image 157, and
  // index 1 is the group, a sub item with links of its own.
  auto* button = qobject_cast<KvBarButton*>(bar->itemLinks()->at(0)->item.data());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->imageIndex(), 157);
  auto* sub = qobject_cast<KvBarSubItem*>(bar->itemLinks()->at(1)->item.data());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(captions(sub->itemLinks()), QStringList({"Zepsuta", "Wyłączona"}));

  // A click opens the entry's page; an error of the opening is shown.
  button->click();
  EXPECT_EQ(pages->opened, QStringList({"FAKTURY"}));
  // PagesOpened throws for BRAK, but the exception does not leave click; its text becomes the
  // single recorded message.
  qobject_cast<KvBarButton*>(sub->itemLinks()->at(0)->item.data())->click();
  EXPECT_EQ(ui->messages, QStringList({"Nie znaleziono strony [BRAK]"}));
  auto* disabled = qobject_cast<KvBarButton*>(sub->itemLinks()->at(1)->item.data());
  // A disabled node is still listed in the menu; only its action is switched off.
  EXPECT_FALSE(disabled->action()->isEnabled());

  // A folder without a bar of its caption; the favourites compose nothing.
  auto* other = add<TKvGUIMenuToolbar>(&root, "Magazyn");
  // FAIL catches a normal return. An exception of another type passes the handler and fails the
  // test by itself.
  try {
    other->Compose(&manager, nullptr);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "niezaimplementowane");
  }
  auto* favourites = add<TKvGUIMenuFavorites>(&root, "Ulubione");
  add<TKvGUIMenuPage>(add<TKvGUIMenuToolbar>(favourites, "Sprzedaż"), "X");
  // The favourites contain a toolbar with the caption of the existing bar, so composing their
  // children would raise this count.
  const int before = bar->itemLinks()->count();
  favourites->Compose(&manager, bar->itemLinks());
  EXPECT_EQ(bar->itemLinks()->count(), before);
  KvPageOpener::Install(std::move(previous));
}

}  // namespace
