#pragma once
// What a user does with the mouse in the demo walks: a menu entry, a button.

#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "shell/mainwindow/TkvMainForm.h"

#include <QtWidgets/QWidget>

#include <functional>

// Clicks the menu entry with that caption, in any folder; false when none has it.
inline bool kvDemoClickMenu(TkvMainForm* form, const QString& caption) {
  KvNavBar* bar = form->NavBar();
  bar->setExpanded(true);
  std::function<bool(KvNavBarGroup*)> find = [&](KvNavBarGroup* group) {
    for (const KvNavBarGroup::Entry& e : group->entries) {
      if (e.item && e.item->caption == caption) {
        bar->clickLink(group, e.item, Qt::NoModifier);
        return true;
      }
      if (e.group && find(e.group)) return true;
    }
    return false;
  };
  for (KvNavBarGroup* g : bar->groups())
    if (find(g)) return true;
  return false;
}

// Clicks the visible button with that text in the form's own window.
inline bool kvDemoClickButton(QWidget* form, const QString& text) {
  for (KvButton* b : form->findChildren<KvButton*>())
    if (b->isVisible() && b->window() == form->window() && b->text() == text) {
      b->click();
      return true;
    }
  return false;
}
