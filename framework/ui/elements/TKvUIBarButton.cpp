/*
 * Makes buttons for toolbars and menus, falling back to a plain button where the owner has no item
 * links. Compose picks the path, and from then on a non-null BarItem() tells the other methods
 * whether to work on the bar item or leave the work to the base class. On a bar, Compose calls the
 * virtual CreateBarAction, which the action bar button overrides to make a data action; as a plain
 * button that class makes the same kind of action in CreateAction.
 */
#include "framework/ui/elements/TKvUIBarButton.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/elements/KvPageAction.h"
#include "framework/ui/elements/KvBarCompose.h"
#include "framework/ui/elements/KvGlyphFiles.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/buttons/KvButton.h"

// ---- bar button -------------------------------------------------------------

#define KV_BAR_SETTER(Name, field, Type) \
  void TKvUIBarButton::Set##Name(Type v) { \
    if (field == v) return;                 \
    field = v;                              \
    Changed(ectLight);                      \
  }
// Setting the value already held returns early, so Changed is raised for real changes only.
// Compose is what carries these values over to the bar item and its link.
KV_BAR_SETTER(Align, align_, KvUiEl::TdxBarItemAlign)
KV_BAR_SETTER(BeginGroup, beginGroup_, bool)
KV_BAR_SETTER(ImageIndex, barImageIndex_, int)
KV_BAR_SETTER(PaintStyle, paintStyle_, KvUiEl::TdxBarPaintStyle)
KV_BAR_SETTER(Position, position_, KvUiEl::TdxBarItemPosition)
KV_BAR_SETTER(ShortCut, barShortCut_, int)
KV_BAR_SETTER(ShowCaption, showCaption_, bool)
#undef KV_BAR_SETTER

KvBarButton* TKvUIBarButton::BarItem() const { return qobject_cast<KvBarButton*>(WrappedObject()); }

void TKvUIBarButton::SetEnabled(bool value) {
  // The enabled state reaches the bar through the action alone, whereas SetVisible sets both the
  // action and the item.
  if (KvBarButton* item = BarItem(); item && Action()) Action()->SetEnabled(value);
  TKvUICustomButton::SetEnabled(value);
}

void TKvUIBarButton::SetVisible(bool value) {
  if (KvBarButton* item = BarItem()) {
    if (Action()) Action()->setVisible(value);
    item->setVisible(value);
  }
  TKvUICustomButton::SetVisible(value);
}

QObject* TKvUIBarButton::GetHostForm() const {
  // A composed bar item takes its form from its bar manager, not from the base class; without a
  // manager the result is null.
  if (KvBarButton* item = BarItem()) return item->manager() ? item->manager()->mainForm() : nullptr;
  return TKvUICustomButton::GetHostForm();
}

void TKvUIBarButton::BindActionToControl() {
  if (KvBarButton* item = BarItem()) item->setAction(Action());
  else TKvUICustomButton::BindActionToControl();
}

QObject* TKvUIBarButton::Compose(QObject* owner) {
  KvBarItemLinks* links = KvBarCompose::LinksOf(owner);
  KvBarManager* manager = KvBarCompose::ManagerOf(owner);
  if (!links || !manager) return TKvUICustomButton::Compose(owner);  // in a group or row: a plain button
  auto* item = new KvBarButton(manager, manager->mainForm());
  // Must come before CreateBarAction, which does nothing while BarItem() is null.
  SetWrappedObject(item);
  item->setAlign(KvBarItemAlign(KvBarMap::Align(align_)));
  item->setCaption(Caption());
  item->setDescription(Description());
  if (!Glyph().isEmpty()) {
    // A name outside the program's folder or a missing file leaves no picture.
    const QString file = KvGlyphFiles::Resolve(Glyph());
    if (!file.isEmpty()) item->setGlyph(QPixmap(file));
  } else {
    // The item gets its index only when no glyph name is set, even if the named file was not
    // found. The link below receives the index in both cases.
    item->setImageIndex(barImageIndex_);
  }
  item->setPaintStyle(KvBarPaintStyle(KvBarMap::PaintStyle(paintStyle_)));
  item->setVisible(Visible());
  // Grouping and position belong to the link, the item's place in this bar, so they can be set
  // only after the item has been added.
  KvBarItemLink* link = links->add(item);
  link->beginGroup = beginGroup_;
  link->imageIndex = barImageIndex_;
  link->position = KvBarItemPosition(KvBarMap::Position(position_));
  CreateBarAction(manager->mainForm());
  // Comes last, when the item, its link and its action are all in place.
  links->notifyChanged();
  return item;
}

void TKvUIBarButton::CreateBarAction(QObject* form) {
  if (!BarItem()) return;
  // Owned by the page's action list, like every action of the page: the
  // update pump reaches it although a bar shows it.
  TKvAction* action = KvPageAction::Create(
      form, [this] { return new TKvAction(nullptr, PageLink()); },
      {Caption(), QString(), Enabled(), Visible(), barImageIndex_, barShortCut_});
  // Without an action the item stays in the bar unbound, and no handlers are hooked.
  if (!action) return;
  SetAction(action);
  BindActionToControl();
  if (PageLink()) action->SetDisableIfNoHandler(false);
  HookHandlers(form, false);
}

void TKvUIBarButton::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIBarButton*>(source)) {
    SetAlign(s->Align());
    SetBeginGroup(s->BeginGroup());
    SetImageIndex(s->ImageIndex());
    SetPosition(s->Position());
    SetShortCut(s->ShortCut());
    SetShowCaption(s->ShowCaption());
  }
  TKvUICustomButton::Assign(source);
}

// ---- action bar button ------------------------------------------------------

void TKvUIActionBarButton::SetActionType(KvActions::TKvActionType v) {
  // Unlike in TKvUIActionButton, a new type does not fill in the caption, hint or shortcut.
  if (v == actionType_) return;
  actionType_ = v;
  Changed(ectLight);
}

QString TKvUIActionBarButton::Dataset() const {
  // An ancestor's name wins over the stored one, which counts only when the ancestors give an
  // empty name.
  const QString fromParent = KvBusinessObjectOfAncestors(this);
  return fromParent.isEmpty() ? dataset_ : fromParent;
}

void TKvUIActionBarButton::SetDataset(const QString& v) {
  if (v == dataset_) return;
  dataset_ = v;
  Changed(ectLight);
}

QObject* TKvUIActionBarButton::Compose(QObject* owner) {
  QObject* made = TKvUIBarButton::Compose(owner);
  // Runs after the base Compose because the fallback picture depends on whether a glyph has
  // already been loaded into the item.
  if (BarItem()) SetupControl();
  return made;
}

void TKvUIActionBarButton::SetupControl() {
  KvBarButton* item = BarItem();
  if (!item) return TKvUIBarButton::SetupControl();
  const int size = KvButton::touchAdjusted(24);
  item->setGlyphSourceSize(QSize(size, size));
  // An own index or a loaded glyph takes precedence over the type's picture. With neither,
  // atDelete shows image 8, and a type for which ImageOfType gives -1 stays without a picture.
  if (ImageIndex() == -1 && item->glyph().isNull()) {
    const int image = TKvUIActionButton::ImageOfType(actionType_);
    if (image >= 0) item->setGlyph(SvgImage(image));
  }
}

void TKvUIActionBarButton::CreateBarAction(QObject* form) {
  if (BarItem()) makeDataAction(form, true);
}

void TKvUIActionBarButton::CreateAction() {
  // Composed as a plain button in a group or row: a data action as an action button makes.
  makeDataAction(GetHostForm(), false);
}

void TKvUIActionBarButton::makeDataAction(QObject* form, bool onBar) {
  // Anything but a page form, null included, is left without an action and without an error.
  if (!dynamic_cast<IKvPage*>(form)) return;
  const QString dataset = Dataset();
  if (dataset.isEmpty())
    throw EKvException(QStringLiteral("brak źródła danych dla przycisku [%1]").arg(Caption()));
  TKvProviderAction* action = nullptr;
  // The lambda keeps the new action under its provider type, needed for SetDataset below. On a bar
  // the stored shortcut is passed even when it is 0; a plain button passes no shortcut and image
  // -1.
  KvPageAction::Create(form, [&] { return action = GetActionClass(actionType_)(nullptr, PageLink()); },
                       {Caption(), QString(), Enabled(), Visible(), onBar ? ImageIndex() : -1,
                        onBar ? std::optional<int>(ShortCut()) : std::nullopt});
  SetAction(action);
  action->SetDataset(dataset);
  BindActionToControl();
  HookHandlers(form, false);
}

void TKvUIActionBarButton::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIActionBarButton*>(source)) {
    SetActionType(s->ActionType());
    // Stores the resolved name, so a name taken from the source's ancestors is kept by the copy as
    // its own.
    SetDataset(s->Dataset());
  }
  TKvUIBarButton::Assign(source);
}
