/*
 * Turns toolbar, popup menu and sub item elements into objects of the page form's bar manager.
 * Each Compose registers its bar, menu or item as the wrapped object and then passes it to
 * ComposeChildren as the owner, which is how nested elements find the links and the manager to
 * join. They differ in how they treat an unsuitable owner: the popup menu throws, the sub item
 * returns null, and the toolbar throws without a window but leaves a bare dock on a form that is
 * not a page.
 */
#include "framework/ui/elements/TKvUIBars.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/elements/KvBarCompose.h"
#include "framework/ui/elements/KvComposeHelpers.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "platform/base/KvColor.h"
#include "platform/widgets/bars/KvBar.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

namespace {

// The manager's update mode for a scope, left also on error.
class UpdateScope {
 public:
  explicit UpdateScope(KvBarManager* m) : m_(m) {
    // A null manager is accepted and turns the whole scope into a no-op.
    if (m_) m_->beginUpdate();
  }
  ~UpdateScope() {
    if (m_) m_->endUpdate();
  }

 private:
  KvBarManager* m_;
};

}  // namespace

namespace KvBarMap {
// The numbers pass through unchanged and the callers cast them to the toolkit's enumerations, so
// both sides must give the same number to the same setting.
int Align(KvUiEl::TdxBarItemAlign a) { return int(a); }
int Position(KvUiEl::TdxBarItemPosition p) { return int(p); }
int PaintStyle(KvUiEl::TdxBarPaintStyle s) { return int(s); }
}  // namespace KvBarMap

// ---- toolbar ----------------------------------------------------------------

TKvUIContainerValidatorClass TKvUIToolbar::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIToolbarValidator>();
}

QObject* TKvUIToolbar::Compose(QObject* owner) {
  QWidget* host = KvCompose::WindowedOwner(owner);
  // Thrown before the dock exists, so nothing is left behind.
  if (!host) throw EKvError(QStringLiteral("Nieprawidłowe rzutowanie klasy"));
  auto* dock = new KvBarDockControl(host);
  dock->setObjectName(Name() + QStringLiteral("Dock"));
  if (KvLayoutControlItem* item = KvCompose::PlaceWindowed(dock, owner)) {
    // A toolbar keeps its own height; it does not stretch the page.
    item->setAlignVert(KvAlignVert::Top);
    SetLayoutItem(item);
  }
  QObject* form = KvUiScripting::FormOf(owner);
  // Outside a page the dock is returned as it is: no bar is made, no wrapped object is set and the
  // children are not composed.
  if (!dynamic_cast<IKvPage*>(form)) return dock;
  KvBarManager* manager = KvBarCompose::ManagerOfForm(form);
  // Stays in force until the return, so the bar's settings and all of its children fall into one
  // update.
  UpdateScope update(manager);
  // A bar of that name is reused; an unnamed toolbar always gets a bar of its own.
  KvBar* bar = Name().isEmpty() ? nullptr : manager->barByName(Name());
  if (!bar) bar = manager->addToolBar(Name());
  // A second toolbar of the same name on this form wraps the same bar, and its settings below
  // replace those of the first.
  SetWrappedObject(bar);
  bar->setCaption(Caption());
  bar->dockTo(dock);
  bar->allowClose = bar->allowCustomizing = bar->allowQuickCustomizing = bar->allowReset = false;
  // clDefault is 0x20000000, which is the 536870912 declared as the property's default. It is
  // passed on as an invalid QColor, meaning no colour of its own; other values are converted.
  bar->setColor(color_ == clDefault ? QColor() : kvColorToQColor(TColor(color_)));
  bar->setUseRestSpace(useRestSpace_);
  bar->setWholeRow(wholeRow_);
  ComposeChildren(bar);
  return bar;
}

void TKvUIToolbar::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIToolbar*>(source)) {
    color_ = s->Color();
    useRestSpace_ = s->UseRestSpace();
    wholeRow_ = s->WholeRow();
  }
  TKvUIContainer::Assign(source);
}

// ---- popup menu -------------------------------------------------------------

TKvUIContainerValidatorClass TKvUIPopupMenu::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIPopupMenuValidator>();
}

void TKvUIPopupMenu::SetShowDescriptions(bool v) {
  if (v == showDescriptions_) return;
  showDescriptions_ = v;
  Changed(ectLight);
}

void TKvUIPopupMenu::SetSize(KvUiEl::TdxBarMenuItemSize v) {
  if (v == size_) return;
  size_ = v;
  Changed(ectLight);
}

QObject* TKvUIPopupMenu::Compose(QObject* owner) {
  // The owner, the form and its page interface are all checked before the menu is created, so a
  // failure leaves no half-built menu.
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group)
    throw EKvException(QStringLiteral("Nie utworzono PopupMenu. Rodzicem dla PopupMenu musi być TKvUIPage"));
  QObject* form = KvUiScripting::FormOf(group->control());
  if (!form) throw EKvException(QStringLiteral("Nie utworzono PopupMenu. Nie znaleziono nadrzędnej formy"));
  if (!dynamic_cast<IKvPage*>(form))
    throw EKvException(
        QStringLiteral("Nie utworzono PopupMenu. Zadrzędna forma nie implementuje interfejsu IKvPage"));
  KvBarManager* manager = KvBarCompose::ManagerOfForm(form);
  auto* menu = new KvPopupMenu(manager, form);
  SetWrappedObject(menu);
  menu->setShowDescriptions(showDescriptions_);
  // Any size other than misLarge counts as normal.
  menu->setItemSize(size_ == KvUiEl::misLarge ? KvBarMenuItemSize::Large : KvBarMenuItemSize::Normal);
  {
    // The inner block ends the update before attachShortcuts runs, at which point the children
    // have already been composed into the menu.
    UpdateScope update(manager);
    ComposeChildren(menu);
  }
  menu->attachShortcuts();
  return menu;
}

void TKvUIPopupMenu::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIPopupMenu*>(source)) {
    // Goes through the setters, so Changed is raised only for values that differ; the toolbar and
    // the sub item copy their fields directly.
    SetShowDescriptions(s->ShowDescriptions());
    SetSize(s->Size());
  }
  TKvUIContainer::Assign(source);
}

// ---- sub item ---------------------------------------------------------------

TKvUIContainerValidatorClass TKvUISubItem::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUISubItemValidator>();
}

QObject* TKvUISubItem::Compose(QObject* owner) {
  KvBarItemLinks* links = KvBarCompose::LinksOf(owner);
  KvBarManager* manager = KvBarCompose::ManagerOf(owner);
  // A sub item has a place only in a bar, a popup menu or another sub item.
  if (!links || !manager) return nullptr;
  auto* item = new KvBarSubItem(manager, manager->mainForm());
  // Set before the children are composed.
  SetWrappedObject(item);
  item->setCaption(Caption());
  item->setImageIndex(imageIndex_);
  KvBarItemLink* link = links->add(item);
  item->setAlign(KvBarItemAlign(KvBarMap::Align(align_)));
  link->beginGroup = beginGroup_;
  link->position = KvBarItemPosition(KvBarMap::Position(position_));
  // The paint style is set on the link here, while a bar button sets it on the item itself.
  link->userPaintStyle = KvBarPaintStyle(KvBarMap::PaintStyle(paintStyle_));
  // The item is the owner of its children, so a sub item inside it repeats these steps one level
  // down. Notices therefore run from the inside out: with B inside A, the links holding B are
  // notified before the links holding A.
  ComposeChildren(item);
  links->notifyChanged();
  return item;
}

void TKvUISubItem::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUISubItem*>(source)) {
    align_ = s->Align();
    beginGroup_ = s->BeginGroup();
    imageIndex_ = s->ImageIndex();
    paintStyle_ = s->PaintStyle();
    position_ = s->Position();
  }
  TKvUIContainer::Assign(source);
}
