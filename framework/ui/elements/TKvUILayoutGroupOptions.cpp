/*
 * Copies option values from one element's option object to another's and carries caption edits
 * through to the composed group. An Assign first casts its source; a null or foreign object leaves
 * the options untouched, while a button item passes it on to TCollectionItem. Values then go
 * through the setters rather than into the fields, so what a setter does besides storing also
 * happens during a copy. The two caption overrides store first, then update the live group if
 * there is one.
 */
#include "framework/ui/elements/TKvUILayoutGroupOptions.h"

#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

// ---- caption ---------------------------------------------------------------

TKvUICustomLayoutItemCaptionOptions::TKvUICustomLayoutItemCaptionOptions(TKvUIElement* element)
    : TKvUICustomOptions(element) {}

// Accepts the caption options of another kind of layout item too, since the cast is to the shared
// base class. SetImageIndex and SetText end in virtual methods, so a group's caption that is the
// target also updates its live group.
void TKvUICustomLayoutItemCaptionOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUICustomLayoutItemCaptionOptions*>(source);
  if (!s) return;
  SetLayout(s->Layout());
  SetShowAccelChar(s->ShowAccelChar());
  SetVisibleElements(s->VisibleElements());
  SetAlignHorz(s->AlignHorz());
  SetAlignVert(s->AlignVert());
  SetImageIndex(s->ImageIndex());
  SetText(s->Text());
  SetVisible(s->Visible());
}

TKvUILayoutGroupCaptionOptions::TKvUILayoutGroupCaptionOptions(TKvUIElement* element)
    : TKvUICustomLayoutItemCaptionOptions(element) {
  // Replaces the base start values tavCenter and clLeft. They must match the "tavTop" and "clTop"
  // declared with the group's properties.
  initDefaults(KvUi::tavTop, KvUi::clTop);
}

namespace {
// Null for a missing element or one that is not a layout group, so callers test the result before
// use.
KvLayoutGroup* liveGroupOf(TKvUIElement* element) {
  auto* g = qobject_cast<TKvUICustomLayoutGroup*>(element);
  return g ? g->LiveGroup() : nullptr;
}
}  // namespace

void TKvUILayoutGroupCaptionOptions::SetImageIndex(int v) {
  if (v == ImageIndex()) return;
  // The qualified call stores and reports; an unqualified one would call this override again.
  TKvUICustomLayoutItemCaptionOptions::SetImageIndex(v);
  if (KvLayoutGroup* g = liveGroupOf(Element())) g->setCaptionImageIndex(v);
}

void TKvUILayoutGroupCaptionOptions::SetTextValue(const QString& v) {
  if (v == GetText()) return;
  // Stored before the element is told: if SetCaption came back here with the same text, the
  // comparison above would end the call. The report waits until the group and the element have the
  // text.
  storeText(v);
  if (KvLayoutGroup* g = liveGroupOf(Element())) g->setCaption(v);
  if (TKvUIElement* e = Element()) e->SetCaption(v);
  Changed(ectLight);
}

// ---- buttons ---------------------------------------------------------------

void TKvLayoutGroupButton::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvLayoutGroupButton*>(source);
  if (!s) return TCollectionItem::Assign(source);
  // Fields are copied directly, and the item itself reports nothing.
  caption_ = s->caption_;
  enabled_ = s->enabled_;
  hint_ = s->hint_;
  imageIndex_ = s->imageIndex_;
  visible_ = s->visible_;
}

TKvLayoutGroupButtons::TKvLayoutGroupButtons(QObject* owner)
    : TCollection(owner, &TKvLayoutGroupButton::staticMetaObject, FactoryOf<TKvLayoutGroupButton>()) {}

TKvUILayoutGroupButtonOptions::TKvUILayoutGroupButtonOptions(TKvUIElement* element)
    : TKvUICustomOptions(element), buttons_(new TKvLayoutGroupButtons(this)) {}

void TKvUILayoutGroupButtonOptions::SetButtons(TKvLayoutGroupButtons* v) {
  // The owned collection object stays in place and only its content changes, so pointers obtained
  // from Buttons() remain valid.
  if (v && v != buttons_) buttons_->Assign(v);
}

void TKvUILayoutGroupButtonOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUILayoutGroupButtonOptions*>(source);
  if (!s) return;
  SetVisible(s->Visible());
  SetDefaultHeight(s->DefaultHeight());
  SetDefaultWidth(s->DefaultWidth());
  SetAlignment(s->Alignment());
  SetShowExpandButton(s->ShowExpandButton());
}

// ---- tabs ------------------------------------------------------------------

TKvUILayoutGroupTabbedOptions::TKvUILayoutGroupTabbedOptions(TKvUIElement* element) : TKvUICustomOptions(element) {}

void TKvUILayoutGroupTabbedOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUILayoutGroupTabbedOptions*>(source);
  if (!s) return;
  // Only RaggedRight, TabHeight and TabWidth have reporting setters here; a copy that differs just
  // in HideTabs stores it without a report.
  SetCloseButtonMode(s->CloseButtonMode());
  SetHideTabs(s->HideTabs());
  SetHotTrack(s->HotTrack());
  SetImageBorder(s->ImageBorder());
  SetMultiLine(s->MultiLine());
  SetNavigatorPosition(s->NavigatorPosition());
  SetOptions(s->Options());
  SetRaggedRight(s->RaggedRight());
  SetRotate(s->Rotate());
  SetRotatedTabsMaxWidth(s->RotatedTabsMaxWidth());
  SetScrollOpposite(s->ScrollOpposite());
  SetShowFrame(s->ShowFrame());
  SetTabCaptionAlignment(s->TabCaptionAlignment());
  SetTabHeight(s->TabHeight());
  SetTabPosition(s->TabPosition());
  SetTabWidth(s->TabWidth());
}

// ---- size, customization, offsets -------------------------------------------

void TKvUILayoutGroupSizeOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUILayoutGroupSizeOptions*>(source);
  if (!s) return;
  SetHeight(s->Height());
  SetSizableHorz(s->SizableHorz());
  SetSizableVert(s->SizableVert());
  SetWidth(s->Width());
}

void TKvUILayoutGroupCustomizationOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUILayoutGroupCustomizationOptions*>(source);
  if (!s) return;
  SetCanDragDrop(s->CanDragDrop());
  SetItemVisibility(s->ItemVisibility());
}

void TKvUILayoutGroupOffsets::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUILayoutGroupOffsets*>(source);
  if (!s) return;
  // The sides are written one after another, so a listener to the first report may still see old
  // values in the other three.
  SetBottom(s->Bottom());
  SetLeft(s->Left());
  SetRight(s->Right());
  SetTop(s->Top());
}
