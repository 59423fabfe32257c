/*
 * Puts a search box into a layout group and connects it to a provider of the page form. Compose
 * creates the box, places it, registers it as the wrapped object that Box() later reads, and
 * attaches the provider last.
 */
#include "framework/ui/elements/TKvUIBRSearch.h"

#include "framework/core/KvIntf.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/elements/TKvTextEditUISearchItem.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

TKvUIBRSearch::TKvUIBRSearch(QObject* owner) : TKvUIElement(owner) {
  KvElementReadScope quiet(this);
  // These two values repeat the defaults declared for AlignHorz and AlignVert in the class; keep
  // both places in step.
  SetAlignHorz(KvUi::ahRight);
  SetAlignVert(KvUi::avClient);
}

void TKvUIBRSearch::SetAlign(KvUiEl::TKvUIButtonAlign v) {
  SetAlignHorz(v == KvUiEl::alignLeft ? KvUi::ahLeft : KvUi::ahRight);
  align_ = v;
}

TKvTextEditUISearchItem* TKvUIBRSearch::Box() const {
  return qobject_cast<TKvTextEditUISearchItem*>(WrappedObject());
}

QObject* TKvUIBRSearch::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  // An owner other than a layout group yields null before anything has been created.
  if (!group) return nullptr;
  auto* box = new TKvTextEditUISearchItem(group->control(), searchFields_);
  KvLayoutControlItem* item = group->addControl(box);
  SetLayoutItem(item);
  item->setCaptionVisible(false);
  TKvUIElement::Compose(owner);
  SetWrappedObject(box);
  // Text and search type go in before the provider, because SetProvider applies the current search
  // when the data set is open. On a form that is not a page the box stays without a provider and
  // does not filter.
  box->setText(QString());
  box->setFixedWidth(width_);
  box->SetSearchType(searchType_);
  if (auto* page = dynamic_cast<IKvPage*>(KvUiScripting::FormOf(group->control())))
    box->SetProvider(qobject_cast<TKvCustomProvider*>(page->GetProviderByDatasetName(dataset_, QString(), true)));
  return box;
}

void TKvUIBRSearch::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIBRSearch*>(source)) {
    SetAlign(s->Align());
    dataset_ = s->Dataset();
    searchFields_ = s->SearchFields();
    searchType_ = s->SearchType();
    width_ = s->Width();
  }
  TKvUIElement::Assign(source);
}
