// Menu nodes composed into the bars of a bar manager: a folder fills the bar
// of its caption, a sub-item becomes a sub-menu, an entry a button that opens
// it.
#include "framework/core/KvExceptions.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

namespace {

KvBarManager* managerOf(QObject* barManager) {
  auto* manager = qobject_cast<KvBarManager*>(barManager);
  if (!manager) throw EKvException(QStringLiteral("Brak menedżera pasków"));
  return manager;
}

KvBarItemLinks* linksOf(QObject* itemLinks) {
  auto* links = qobject_cast<KvBarItemLinks*>(itemLinks);
  if (!links) throw EKvException(QStringLiteral("Brak listy elementów paska"));
  return links;
}

// Items belong to the manager's form (or to the manager without one).
QObject* itemOwner(KvBarManager* manager) {
  return manager->mainForm() ? static_cast<QObject*>(manager->mainForm()) : manager;
}

}  // namespace

void TKvGUIMenuToolbar::Compose(QObject* barManager, QObject* itemLinks) {
  (void)itemLinks;
  KvBarManager* manager = managerOf(barManager);
  KvBar* bar = nullptr;
  for (KvBar* b : manager->bars())
    if (b->caption() == Caption()) {
      bar = b;
      break;
    }
  if (!bar) throw EKvException(QStringLiteral("niezaimplementowane"));
  bar->allowClose = false;
  bar->allowCustomizing = false;
  bar->allowQuickCustomizing = false;
  manager->beginUpdate();
  try {
    TKvGUIMenuComposite::Compose(manager, bar->itemLinks());
  } catch (...) {
    manager->endUpdate();
    throw;
  }
  manager->endUpdate();
}

void TKvGUIMenuSubItem::Compose(QObject* barManager, QObject* itemLinks) {
  KvBarManager* manager = managerOf(barManager);
  KvBarItemLinks* links = linksOf(itemLinks);
  auto* sub = new KvBarSubItem(manager, itemOwner(manager));
  sub->setCaption(Caption());
  sub->setImageIndex(ImageIndex());
  links->add(sub);
  TKvGUIMenuComposite::Compose(manager, sub->itemLinks());
}

// An entry becomes a button with its caption and image whose action opens it
// (an error of the opening is shown).
void TKvGUIMenuComponent::Compose(QObject* barManager, QObject* itemLinks) {
  KvBarManager* manager = managerOf(barManager);
  KvBarItemLinks* links = linksOf(itemLinks);
  QObject* owner = itemOwner(manager);
  auto* button = new KvBarButton(manager, owner);
  button->setCaption(Caption());
  button->setImageIndex(ImageIndex() >= 0 ? ImageIndex() : -1);
  auto* action = new QAction(Caption(), owner);
  action->setEnabled(Enabled());
  action->setVisible(Visible());
  QPointer<TKvGUIMenuComponent> entry(this);
  QObject::connect(action, &QAction::triggered, action, [entry] {
    if (!entry) return;
    QString error;
    try {
      entry->Open();
    } catch (const EKvAbort&) {
    } catch (const std::exception& e) {
      error = kvErrorText(e);
    }
    if (!error.isEmpty()) KvUiService::instance().showError(error);
  });
  button->setAction(action);
  links->add(button);
}
