/*
 * Places controls in layout groups or plain widgets and gives host widgets a layout group for
 * their children. Repeated calls for one host return the same group, because the layout control is
 * looked up among its direct children before one is made.
 */
#include "framework/ui/elements/KvComposeHelpers.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QVBoxLayout>

namespace KvCompose {

KvLayoutControlItem* PlaceWindowed(QWidget* control, QObject* owner) {
  if (!control) return nullptr;
  if (auto* group = qobject_cast<KvLayoutGroup*>(owner)) {
    KvLayoutControlItem* item = group->addControl(control);
    item->setCaptionVisible(false);
    item->setAlignHorz(KvAlignHorz::Client);
    item->setAlignVert(KvAlignVert::Client);
    return item;
  }
  if (auto* widget = qobject_cast<QWidget*>(owner)) {
    control->setParent(widget);
    if (QLayout* l = widget->layout()) l->addWidget(control);
    // Qt hides a widget when its parent is set, so it has to be shown again.
    control->show();
  }
  return nullptr;
}

QWidget* WindowedOwner(QObject* owner) {
  if (auto* w = qobject_cast<QWidget*>(owner)) return w;
  if (auto* item = qobject_cast<KvLayoutItem*>(owner)) {
    KvLayoutControl* c = item->control();
    if (!c) return nullptr;
    // Falls back to the layout control itself when that has no parent widget.
    return c->parentWidget() ? c->parentWidget() : c;
  }
  return nullptr;
}

KvLayoutGroup* HostLayout(QWidget* host) {
  if (!host) return nullptr;
  // Only direct children count; a layout control deeper down belongs to a nested host.
  if (auto* existing = host->findChild<KvLayoutControl*>(QString(), Qt::FindDirectChildrenOnly))
    return existing->root();
  auto* control = new KvLayoutControl(host);
  control->setFrameShape(QFrame::NoFrame);
  QLayout* box = host->layout();
  if (!box) {
    box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
  }
  box->addWidget(control);
  KvLayoutGroup* root = control->root();
  root->setHidden(true);
  root->setShowBorder(false);
  return root;
}

}  // namespace KvCompose
