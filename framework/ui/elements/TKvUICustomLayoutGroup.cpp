/*
 * Keeps the designed settings of a layout group and turns them into a live KvLayoutGroup. Compose
 * finds or makes that group, pushes the stored options into it, binds the script vetoes and the
 * tab hook, and then composes the children inside it. Of the setters here, SetExpanded and
 * SetHidden also write to a live group themselves; the other values are delivered by the next
 * Compose. The live group is reached through the layout item, so it is null until Compose has run.
 * The tab hook is shared by the whole process, while the vetoes find their script from the group
 * they are called with.
 */
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/KvUiLayoutMap.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvLayoutGroup.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtCore/QMetaProperty>

namespace {

// One hook for the whole process, built on first use, so it can be set even while other statics
// are being initialised. It is an empty function until someone sets it.
TKvUICustomLayoutGroup::TabChangedHook& tabChangedHook() {
  static TKvUICustomLayoutGroup::TabChangedHook hook;
  return hook;
}

// Runs the page script's veto routine when the script defines it; the
// argument at `answer` read back is the permission (allowed without a script).
// An abort in the routine vetoes silently; any other error is shown and vetoes.
bool askScript(KvLayoutGroup& group, const QString& routine, QVariantList args, int answer) {
  IKvScriptingProvider* provider = KvUiScripting::ProviderOf(KvUiScripting::FormOf(group.control()));
  // Tested before any call, so a page without a script provider, or a script without this routine,
  // allows the action.
  if (!provider || !provider->FindLocal(routine)) return true;
  return KvEventBoundary::Allowed([&] {
    // The argument list travels as one QVariant that the call may rewrite, which is how the script
    // hands its answer back. With {group, true} and answer 1, a script that sets its second
    // argument to false gives back[1] == false and the action is vetoed. A list that comes back
    // too short counts as permission.
    QVariant params = args;
    provider->CallFunction1(routine, params);
    const QVariantList back = params.toList();
    return back.size() > answer ? back[answer].toBool() : true;
  });
}

}  // namespace

// The option objects are made with this element as their owner, and the pointers are never
// replaced afterwards: the setters copy into them. A pointer handed out by a getter therefore
// stays the current one.
TKvUICustomLayoutGroup::TKvUICustomLayoutGroup(QObject* owner)
    : TKvUIContainer(owner),
      buttonOptions_(new TKvUILayoutGroupButtonOptions(this)),
      captionOptions_(new TKvUILayoutGroupCaptionOptions(this)),
      tabbedOptions_(new TKvUILayoutGroupTabbedOptions(this)),
      sizeOptions_(new TKvUILayoutGroupSizeOptions(this)),
      customizationOptions_(new TKvUILayoutGroupCustomizationOptions(this)),
      offsets_(new TKvUILayoutGroupOffsets(this)) {}

TKvUICustomLayoutGroup::~TKvUICustomLayoutGroup() = default;

TKvUIContainerValidatorClass TKvUICustomLayoutGroup::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUILayoutGroupValidator>();
}

// Null before Compose, and also when the layout item is no group; the isGroup test is what makes
// the static_cast valid.
KvLayoutGroup* TKvUICustomLayoutGroup::LiveGroup() const {
  KvLayoutItem* item = LayoutItem();
  return item && item->isGroup() ? static_cast<KvLayoutGroup*>(item) : nullptr;
}

// The old hook is moved out before the new one goes in, and the caller can put it back later by
// passing it in again.
TKvUICustomLayoutGroup::TabChangedHook TKvUICustomLayoutGroup::SetTabChangedHook(TabChangedHook hook) {
  TabChangedHook previous = std::move(tabChangedHook());
  tabChangedHook() = std::move(hook);
  return previous;
}

// Copies the values and leaves v with its caller. Null and the element's own object are ignored,
// so a property written back to itself does nothing.
void TKvUICustomLayoutGroup::SetButtonOptions(TKvUILayoutGroupButtonOptions* v) {
  if (v && v != buttonOptions_) buttonOptions_->Assign(v);
}
void TKvUICustomLayoutGroup::SetCaptionOptions(TKvUILayoutGroupCaptionOptions* v) {
  if (v && v != captionOptions_) captionOptions_->Assign(v);
}
void TKvUICustomLayoutGroup::SetCustomizeOptions(TKvUILayoutGroupCustomizationOptions* v) {
  if (v && v != customizationOptions_) customizationOptions_->Assign(v);
}
void TKvUICustomLayoutGroup::SetOffsets(TKvUILayoutGroupOffsets* v) {
  if (v && v != offsets_) offsets_->Assign(v);
}
void TKvUICustomLayoutGroup::SetSizeOptions(TKvUILayoutGroupSizeOptions* v) {
  if (!v || v == sizeOptions_) return;
  // Unlike the setters above, this one reports on the element itself, even when the copied values
  // are equal to the old ones.
  sizeOptions_->Assign(v);
  Changed(ectLight);
}
void TKvUICustomLayoutGroup::SetTabbedOptions(TKvUILayoutGroupTabbedOptions* v) {
  if (!v || v == tabbedOptions_) return;
  tabbedOptions_->Assign(v);
  Changed(ectLight);
}

void TKvUICustomLayoutGroup::SetExpanded(bool v) {
  if (v == expanded_) return;
  expanded_ = v;
  // Before the first Compose there is no live group; the stored flag is then delivered by
  // applyOptions.
  if (KvLayoutGroup* g = LiveGroup()) g->setExpanded(v, false);
  Changed(ectLight);
}

void TKvUICustomLayoutGroup::SetHidden(bool v) {
  if (v == hidden_) return;
  hidden_ = v;
  if (KvLayoutGroup* g = LiveGroup()) g->setHidden(v);
  Changed(ectLight);
}

// Going from vertical to tabbed in the designer first stores showBorder_ = false, reported as
// ectHard, and then reports the direction as ectLight. Going back to vertical does not turn the
// border on again.
void TKvUICustomLayoutGroup::SetLayoutDirection(KvUi::TdxLayoutDirection v) {
  if (v == layoutDirection_) return;
  layoutDirection_ = v;
  // Only a designer's own edit: a page being read keeps its stored border.
  if (v == KvUi::ldTabbed && SchemaDesigning() && !IsReading()) SetShowBorder(false);
  Changed(ectLight);
}

void TKvUICustomLayoutGroup::SetLocked(bool v) {
  if (v == locked_) return;
  locked_ = v;
  Changed(ectLight);
}

void TKvUICustomLayoutGroup::SetShowBorder(bool v) {
  if (v == showBorder_) return;
  showBorder_ = v;
  // ectHard, unlike the neighbouring setters: TKvUIElement::Changed then gives the page a new GUID
  // besides marking it modified.
  Changed(ectHard);
}

// The caption is held twice, and applyOptions reads only the text in the caption options, so both
// copies must be written together.
void TKvUICustomLayoutGroup::SetCaption(const QString& value) {
  TKvUIContainer::SetCaption(value);
  captionOptions_->SetText(value);
}

bool TKvUICustomLayoutGroup::IsStored(const QMetaProperty& property) const {
  // Properties are matched by their published names, so renaming one means changing its string
  // here too. Offsets are left out when they are all zero.
  if (qstrcmp(property.name(), "Offsets") == 0) return !offsets_->IsZero();
  if (qstrcmp(property.name(), "Visible") == 0) return IsVisibleStored();
  return TKvUIContainer::IsStored(property);
}

void TKvUICustomLayoutGroup::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUICustomLayoutGroup*>(source)) {
    buttonOptions_->Assign(s->buttonOptions_);
    captionOptions_->Assign(s->captionOptions_);
    customizationOptions_->Assign(s->customizationOptions_);
    sizeOptions_->Assign(s->sizeOptions_);
    tabbedOptions_->Assign(s->tabbedOptions_);
    offsets_->Assign(s->offsets_);
    SetExpanded(s->Expanded());
    SetHidden(s->Hidden());
    // Must come before SetShowBorder: in the designer a tabbed direction clears the border flag.
    // For a tabbed source with a border, this line may store false and the later call puts true
    // back.
    SetLayoutDirection(s->LayoutDirection());
    SetLocked(s->Locked());
    SetVisible(s->Visible());
    // The stored flag, so that a hidden group's copy shows its border once shown.
    SetShowBorder(s->BorderFlag());
    SetUseIndent(s->UseIndent());
  }
  // Runs for any source, so an element of another class can still hand over what the base knows
  // how to copy.
  TKvUIContainer::Assign(source);
}

// Writes every value without comparing, so it can run again on a group that was composed before.
void TKvUICustomLayoutGroup::applyOptions(KvLayoutGroup* g) {
  // Group buttons.
  g->setDefaultButtonSize(QSize(int(buttonOptions_->DefaultWidth()), int(buttonOptions_->DefaultHeight())));
  g->setButtonsVisible(buttonOptions_->Visible());
  g->setShowExpandButton(buttonOptions_->ShowExpandButton());
  g->setButtonsAlignment(KvToLayout(buttonOptions_->Alignment()));
  // Caption.
  g->setCaptionAlignHorz(KvToLayout(captionOptions_->AlignHorz()));
  g->setCaptionAlignVert(KvToLayout(captionOptions_->AlignVert()));
  g->setCaptionImageIndex(captionOptions_->ImageIndex());
  g->setCaptionLayout(KvToLayout(captionOptions_->Layout()));
  g->setCaptionShowAccelChar(captionOptions_->ShowAccelChar());
  g->setCaption(captionOptions_->Text());
  g->setCaptionVisible(captionOptions_->Visible());
  g->setCaptionVisibleElements(captionOptions_->VisibleElements().testFlag(KvUi::cveImage),
                               captionOptions_->VisibleElements().testFlag(KvUi::cveText));
  // Size.
  g->setHeight(sizeOptions_->Height());
  g->setSizable(sizeOptions_->SizableHorz(), sizeOptions_->SizableVert());
  g->setWidth(sizeOptions_->Width());
  // Tabs.
  KvLayoutTabbedOptions t = g->tabbedOptions();
  // t is a copy of the group's current tab options. Fields not listed here keep their values, and
  // nothing reaches the group until setTabbedOptions hands the whole set back.
  t.closeButtonMode = KvToLayout(tabbedOptions_->CloseButtonMode());
  t.hideTabs = tabbedOptions_->HideTabs();
  t.hotTrack = tabbedOptions_->HotTrack();
  t.imageBorder = tabbedOptions_->ImageBorder();
  t.multiLine = tabbedOptions_->MultiLine();
  t.navigatorPosition = KvToLayout(tabbedOptions_->NavigatorPosition());
  t.options = KvToLayout(tabbedOptions_->Options());
  t.raggedRight = tabbedOptions_->RaggedRight();
  t.rotate = tabbedOptions_->Rotate();
  t.rotatedTabsMaxWidth = tabbedOptions_->RotatedTabsMaxWidth();
  t.scrollOpposite = tabbedOptions_->ScrollOpposite();
  t.showFrame = tabbedOptions_->ShowFrame();
  t.tabCaptionAlignment = KvToLayout(tabbedOptions_->TabCaptionAlignment());
  t.tabHeight = tabbedOptions_->TabHeight();
  t.tabPosition = KvToLayout(tabbedOptions_->TabPosition());
  t.tabWidth = tabbedOptions_->TabWidth();
  g->setTabbedOptions(t);
  // Offsets.
  g->setOffsets(QMargins(offsets_->Left(), offsets_->Top(), offsets_->Right(), offsets_->Bottom()));
  // Group settings.
  g->setExpanded(expanded_, false);
  g->setHidden(hidden_);
  g->setDirection(KvToLayout(layoutDirection_));
  g->setLocked(locked_);
  g->setShowBorder(showBorder_);  // the live group masks it while hidden, as ShowBorder() does
  g->setUseIndent(useIndent_);
}

// The handlers capture nothing of this element and work from the group alone, so they do not
// depend on how long the element lives.
void TKvUICustomLayoutGroup::bindEvents(KvLayoutGroup* g) {
  g->setExpandVeto([](KvLayoutGroup& group, bool expanding) {
    // The routine name is built when the event comes, from the live group's name at that time: a
    // group named Grp1 asks Grp1_OnExpanding or Grp1_OnCollapsing.
    const QString routine = group.name() + (expanding ? QStringLiteral("_OnExpanding") : QStringLiteral("_OnCollapsing"));
    return askScript(group, routine, {QVariant::fromValue<QObject*>(&group), true}, 1);
  });
  g->setTabChangingVeto([](KvLayoutGroup& group, int index, const QString& childName) {
    // The permission is the fourth argument here, hence answer 3: the script receives the group,
    // the tab index, the child's name and true, and vetoes by changing that last value.
    return askScript(group, group.name() + QStringLiteral("_OnTabChanging"),
                     {QVariant::fromValue<QObject*>(&group), qint32(index), childName, true}, 3);
  });
  // A further connect would add a second connection and run the hook twice for one tab change. The
  // mark sits on the live group, so it lasts exactly as long as the connection it stands for.
  if (g->property("kvTabChangedBound").toBool()) return;  // composed again: bound already
  g->setProperty("kvTabChangedBound", true);
  // Using g as context ends the connection with the group. The hook is looked up at each change,
  // so one set after composing is called as well.
  QObject::connect(g, &KvLayoutGroup::tabChanged, g, [g](int) {
    if (tabChangedHook()) tabChangedHook()(*g);
  });
}

QObject* TKvUICustomLayoutGroup::Compose(QObject* owner) {
  // Only a live layout group can hold this element; for any other owner nothing is made and null
  // is returned.
  auto* ownerGroup = qobject_cast<KvLayoutGroup*>(owner);
  if (!ownerGroup) return nullptr;
  // A layout item from an earlier Compose is reused, so composing again refreshes the group
  // instead of adding a second one.
  if (!LayoutItem()) {
    if (dynamic_cast<IKvUIPageRoot*>(this)) {
      SetLayoutItem(ownerGroup);
    } else {
      auto* live = new TKvLayoutGroup();
      live->SetLayoutGroup(this);
      // Drag permission and item visibility are given only to a newly made group; they are not
      // pushed again when it is reused.
      live->setCanDragDrop(customizationOptions_->CanDragDrop());
      live->setItemVisibility(customizationOptions_->ItemVisibility());
      // The group joins its owner before the steps below, which need g->control() to find the
      // form.
      ownerGroup->addItem(live);
      SetLayoutItem(live);
    }
  }
  KvLayoutGroup* g = LiveGroup();
  if (!g) return nullptr;
  // An unnamed element leaves the live group's name alone. The script routines are looked up by
  // this name.
  if (!Name().isEmpty()) g->setName(Name());
  g->setAlignHorz(KvToLayout(AlignHorz()));
  g->setAlignVert(KvToLayout(AlignVert()));
  applyOptions(g);
  g->setVisible(Visible());
  bindEvents(g);
  if (auto* page = dynamic_cast<IKvPage*>(KvUiScripting::FormOf(g->control())))
    if (auto* look = qobject_cast<KvLayoutLook*>(page->GetDefaultLookAndFeel())) g->setLook(look);
  // The element's own visibility holds for a nested group as well (its owner's
  // visibility does not overwrite it); applied above.
  TKvUIElement::Compose(g);
  // Children come last, when the group they are added to already has its direction, options and
  // look.
  ComposeChildren(g);
  return g;
}
