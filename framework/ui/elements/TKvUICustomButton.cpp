/*
 * Turns a button definition into a live KvButton. The setters hold the definition, and many report
 * a real change as ectLight. Compose builds the control in a layout group, records the layout item
 * and the wrapped button, then has CreateAction make and bind the action and SetupControl dress
 * the result. The order matters: later steps find the form through the layout item and the control
 * through Button(). Script handlers are reached from the action, where HookHandlers places them.
 */
#include "framework/ui/elements/TKvUICustomButton.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/KvGlyphFiles.h"
#include "framework/ui/elements/KvPageAction.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "platform/base/KvUiService.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QMenu>

namespace {

KvButton::Kind kindOf(KvUiEl::TcxButtonKind k) {
  switch (k) {
    case KvUiEl::cxbkDropDown: return KvButton::Kind::DropDown;
    case KvUiEl::cxbkDropDownButton: return KvButton::Kind::DropDownButton;
    case KvUiEl::cxbkCommandLink: return KvButton::Kind::CommandLink;
    case KvUiEl::cxbkOfficeDropDown: return KvButton::Kind::OfficeDropDown;
    // Covers cxbkStandard and any value not listed above.
    default: return KvButton::Kind::Standard;
  }
}

const KvGuiImageList& svgList() {
  // Static, because the function returns a reference that must outlive the call when there is no
  // data module.
  static KvGuiImageList fallback;
  if (TkvGUIDataModule* m = kvGUIDataModule()) return m->Images();
  return fallback;
}

}  // namespace

TKvUICustomButton::TKvUICustomButton(QObject* owner)
    : TKvUIElement(owner), options_(new TKvUISpeedButtonOptions(this)) {
  options_->SetButton(this);
  KvElementReadScope quiet(this);
  SetAlignVert(KvUi::avCenter);
}

TKvUICustomButton::~TKvUICustomButton() {
  MarkDestroying();
  // The link goes while this object is still a button, before the base destructors run.
  delete pageLink_;
  pageLink_ = nullptr;
}

TKvAction* TKvUICustomButton::Action() const { return action_.data(); }
void TKvUICustomButton::SetAction(TKvAction* action) { action_ = action; }

// Null until Compose has wrapped the control, so callers have to test it.
KvButton* TKvUICustomButton::Button() const { return qobject_cast<KvButton*>(WrappedObject()); }

void TKvUICustomButton::SetWidth(int v) {
  // The limit itself is allowed: 100 is stored, while 101 shows the warning and leaves width_
  // alone.
  if (v > kMaxWidth) {
    KvUiService::instance().messageDialog(
        QStringLiteral("Przekroczona maksymalna szerokość przycisku (%1 px)").arg(kMaxWidth), mtWarning,
        kvButtons({mbOK}), mbOK, QStringLiteral("Kavrin"));
    return;
  }
  width_ = v;
}

void TKvUICustomButton::SetButtonType(KvUiEl::TKvUIButtonType v) {
  if (buttonType_ == v) return;
  buttonType_ = v;
  Changed(ectLight);
}

void TKvUICustomButton::SetGlyph(const QString& v) {
  if (glyph_ == v) return;
  if (SchemaDesigning() && !IsReading()) {
    // The check comes before any field changes, so a refused name leaves the old picture in place.
    const QString refusal = KvGlyphFiles::Refusal(v);
    if (!refusal.isEmpty()) throw EKvException(refusal);
  }
  glyph_ = v;
  // A file name drops the image index, and SetImageIndex drops the file name in return. Clearing
  // one does not touch the other: an empty name keeps the index.
  if (!v.isEmpty()) imageIndex_ = -1;
  Changed(ectLight);
}

void TKvUICustomButton::SetImageIndex(int v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  if (v != -1) glyph_.clear();
  Changed(ectLight);
}

void TKvUICustomButton::SetHint(const QString& v) {
  if (hint_ == v) return;
  hint_ = v;
  Changed(ectLight);
}

void TKvUICustomButton::SetKind(KvUiEl::TcxButtonKind v) {
  if (kind_ == v) return;
  kind_ = v;
  Changed(ectLight);
}

void TKvUICustomButton::SetShortCut(int v) {
  if (shortCut_ == v) return;
  shortCut_ = v;
  Changed(ectLight);
}

void TKvUICustomButton::SetPopupMenuElement(const QString& v) {
  if (popupMenuElement_ == v) return;
  popupMenuElement_ = v;
  Changed(ectLight);
}

void TKvUICustomButton::SetPageLinkClass(const QMetaObject* cls) {
  if (cls == pageLinkClass_) return;
  // The old link is freed before its successor is made, so the button never holds two. A null
  // class simply leaves it without a link.
  delete pageLink_;
  pageLink_ = nullptr;
  pageLinkClass_ = cls;
  if (cls) pageLink_ = PageLinkClasses().CreateLink(QString::fromLatin1(cls->className()), this);
  Changed(ectLight);
}

QString TKvUICustomButton::LinkClassName() const {
  return pageLink_ ? QString::fromLatin1(pageLink_->metaObject()->className()) : QString();
}

void TKvUICustomButton::SetLinkClassName(const QString& name) {
  SetPageLinkClass(name.isEmpty() ? nullptr : PageLinkClasses().FindClass(name));
}

void TKvUICustomButton::SetEnabled(bool value) {
  // Once composed, the action has to follow as well, because the control is bound to it. Before
  // that, CreateAction passes Enabled() and Visible() to the new action.
  if (action_ && HasWrappedObject()) action_->SetEnabled(value);
  TKvUIElement::SetEnabled(value);
}

void TKvUICustomButton::SetVisible(bool value) {
  if (action_ && HasWrappedObject()) action_->setVisible(value);
  TKvUIElement::SetVisible(value);
}

void TKvUICustomButton::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUICustomButton*>(source)) {
    SetAutoWidth(s->AutoWidth());
    SetWidth(s->Width());
    SetButtonType(s->ButtonType());
    SetDefault(s->Default());
    // Glyph and ImageIndex can be copied in this order although each setter may clear the other. A
    // source with index 5 has an empty name, so 5 is set last and stays; a source with a file has
    // index -1, which clears nothing.
    SetGlyph(s->Glyph());
    SetHint(s->Hint());
    SetImageIndex(s->ImageIndex());
    SetKind(s->Kind());
    SetPopupMenuElement(s->PopupMenuElement());
    SetShortCut(s->ShortCut());
    // The class comes first, since it creates the link object that the next line fills.
    SetLinkClassName(s->LinkClassName());
    if (pageLink_ && s->PageLink()) pageLink_->Assign(s->PageLink());
    options_->Assign(s->SpeedButtonOptions());
  }
  TKvUIElement::Assign(source);
}

QObject* TKvUICustomButton::GetHostForm() const {
  // The form is reached through the layout item, so the answer is null until SetLayoutItem has run
  // in Compose.
  KvLayoutItem* item = LayoutItem();
  if (!item || !item->control()) return nullptr;
  return KvUiScripting::FormOf(item->control());
}

QObject* TKvUICustomButton::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) return nullptr;
  auto* button = new KvButton(group->control());
  KvLayoutControlItem* item = group->addControl(button);
  item->setCaptionVisible(false);
  // Must precede the menu lookup and CreateAction, which both ask GetHostForm.
  SetLayoutItem(item);
  TKvUIElement::Compose(owner);
  SetWrappedObject(button);
  if (!popupMenuElement_.isEmpty()) {
    auto* form = qobject_cast<QObject*>(GetHostForm());
    // The menu is searched by object name among all descendants of the form; an unknown name
    // leaves the button without a menu.
    KvPopupMenu* menu = form ? form->findChild<KvPopupMenu*>(popupMenuElement_) : nullptr;
    button->setDropDownMenu(menu ? menu->menu() : nullptr);
  }
  if (group->direction() == KvLayoutDirection::Horizontal) item->setAlignVert(KvAlignVert::Center);
  else if (group->direction() == KvLayoutDirection::Vertical) item->setAlignVert(KvAlignVert::Top);
  // Needs the wrapped button for binding, and must come before SetupControl, which copies the
  // group and the checked state to the action.
  CreateAction();
  button->setCursor(Qt::PointingHandCursor);
  button->setDefault(default_);
  button->setToolTip(hint_.isEmpty() ? QString() : TkvGUIDataModule::HintText(hint_));
  button->clearGlyph();
  if (!action_) button->setText(Caption());
  SetupControl();
  return button;
}

void TKvUICustomButton::StandardColours(KvButton* b) {
  b->setHotColor(QColor(255, 208, 100));
  b->setNormalColor(QColor(248, 238, 180));
}

QPixmap TKvUICustomButton::SvgImage(int index) { return svgList().Pixmap(index); }

QIcon TKvUICustomButton::PageImage(int index) const {
  // The page's image list is expected to be a KvLayoutControl; without a page or with another type
  // the icon is empty.
  auto* page = dynamic_cast<IKvPage*>(GetHostForm());
  if (auto* images = page ? qobject_cast<KvLayoutControl*>(page->GetPageImageList()) : nullptr)
    return images->image(index);
  return {};
}

void TKvUICustomButton::SetupControl() {
  KvButton* b = Button();
  if (!b) return;
  if (TkvGUIDataModule* m = kvGUIDataModule()) KvButton::setTouchMode(m->TouchMode());
  b->setDescription(Description());
  b->setKind(kindOf(kind_));
  b->setAllowAllUp(options_->AllowAllUp());
  b->setCanBeFocused(options_->CanBeFocused());
  b->setFlat(options_->Flat());
  b->setTransparent(options_->Transparent());
  b->setGroupIndex(options_->GroupIndex());
  if (options_->Down()) b->setDown(true);
  if (action_) {
    action_->SetGroupIndex(options_->GroupIndex());
    // Checkable is set first, since a checked state has meaning only on a checkable action.
    if (options_->Down()) action_->setCheckable(true);
    action_->setChecked(options_->Down());
  }
  // An image index names an image of the page's own list.
  if (imageIndex_ >= 0) b->setImage(imageIndex_, PageImage(imageIndex_));
  auto loadGlyph = [&] {
    // A name outside the program's folder or a missing file leaves no picture.
    const QString file = KvGlyphFiles::Resolve(glyph_);
    if (!file.isEmpty()) b->setGlyph(QPixmap(file));
  };
  // The type has the last word over the options applied above: a flat option survives for
  // bkStandard, while the other three types switch it off.
  switch (buttonType_) {
    case KvUiEl::bkStandard:
      StandardColours(b);
      b->setKind(kindOf(kind_));
      loadGlyph();
      break;
    case KvUiEl::bkImageOnly:
      b->setText(QString());
      b->setFlat(false);
      b->setCanBeFocused(false);
      b->setPaintStyle(KvButton::PaintStyle::GlyphOnly);
      loadGlyph();
      break;
    case KvUiEl::bkTextOnly:
      StandardColours(b);
      b->setFlat(false);
      b->setPaintStyle(KvButton::PaintStyle::CaptionOnly);
      break;
    case KvUiEl::bkDropDown:
      StandardColours(b);
      // A plain kind would have no arrow to open, so cxbkStandard becomes OfficeDropDown; a kind
      // chosen explicitly, such as cxbkDropDownButton, is kept.
      b->setKind(kind_ == KvUiEl::cxbkStandard ? KvButton::Kind::OfficeDropDown : kindOf(kind_));
      b->setFlat(false);
      loadGlyph();
      break;
  }
  // The width follows the content; the height is at least 35 (touch-adjusted).
  const QSize optimal = b->optimalSize();
  int height = optimal.height();
  if (b->kind() == KvButton::Kind::CommandLink) {
    // The width is applied first so that the content height is measured at the final width.
    b->resize(optimal.width(), height);
    height = b->commandLinkContentHeight() + 10;
  }
  // The minimum is applied before the touch adjustment, so it grows too. An optimal height of 28
  // is raised to 35 and then adjusted; a command link with content of 52 enters as 62.
  height = KvButton::touchAdjusted(qMax(height, KvButton::kMinHeight));
  b->setFixedSize(optimal.width(), height);
}

void TKvUICustomButton::BindActionToControl() {
  if (KvButton* b = Button()) b->setAction(action_);
}

void TKvUICustomButton::HookHandlers(QObject* form, bool linkHooks) {
  if (!action_) return;
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(form);
  // The handler is found by name: a button named Save looks for Save_OnExecute. With neither a
  // script function nor a hooked link, no execute handler is set on the action.
  const bool hasExecute = provider && provider->FindLocal(Name() + QStringLiteral("_OnExecute"));
  if (hasExecute || (linkHooks && pageLink_)) action_->SetOnExecute([this](QObject* s) { ActionExecute(s); });
  if (provider && provider->FindLocal(Name() + QStringLiteral("_OnUpdate")))
    action_->SetOnUpdate([this](QObject* s) { ActionUpdate(s); });
}

void TKvUICustomButton::CreateAction() {
  QObject* form = GetHostForm();
  TKvAction* action = KvPageAction::Create(
      form, [this] { return new TKvAction(nullptr, pageLink_); },
      {Caption(), hint_, Enabled(), Visible(), imageIndex_, shortCut_});
  // Without an action the button stays usable as a plain control, and Compose sets its text
  // directly.
  if (!action) return;
  // Stored before binding, because BindActionToControl and HookHandlers read action_ and not the
  // local pointer.
  action_ = action;
  BindActionToControl();
  // Drop-down, linked and grouped buttons do something without a script function, so a missing
  // handler must not disable them.
  if (buttonType_ == KvUiEl::bkDropDown || pageLink_ || options_->GroupIndex() != 0)
    action->SetDisableIfNoHandler(false);
  action->SetAutoCheck(options_->AutoCheck());
  HookHandlers(form, true);
}

void TKvUICustomButton::ActionExecute(QObject* sender) {
  // The provider is looked up at each call, so nothing happens when the form has none. The sender
  // is the single argument passed to the script.
  if (IKvScriptingProvider* p = KvUiScripting::ProviderOf(GetHostForm()))
    p->CallFunction(Name() + QStringLiteral("_OnExecute"), QVariantList{QVariant::fromValue(sender)});
}

void TKvUICustomButton::ActionUpdate(QObject* sender) {
  if (IKvScriptingProvider* p = KvUiScripting::ProviderOf(GetHostForm()))
    p->CallFunction(Name() + QStringLiteral("_OnUpdate"), QVariantList{QVariant::fromValue(sender)});
}
