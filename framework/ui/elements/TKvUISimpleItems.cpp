/*
 * Each element composes itself by asking the layout group that owns it for an item and handing
 * that item back.
 */
#include "framework/ui/elements/TKvUISimpleItems.h"

#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

void TKvUILabel::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed(ectLight);
}

void TKvUILabel::SetCaption(const QString& value) {
  TKvUIElement::SetCaption(value);
  // Before Compose there is no item to update; the stored caption reaches it when it is made.
  if (KvLayoutItem* item = LayoutItem()) item->setCaption(value);
}

QObject* TKvUILabel::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) return nullptr;
  KvLayoutLabelItem* item = group->addLabel(Caption(), Name());
  SetLayoutItem(item);
  TKvUIElement::Compose(owner);
  item->setCaption(Caption());
  // addLabel takes no image, so the index kept by SetImageIndex reaches the item here, -1
  // included.
  item->setCaptionImageIndex(imageIndex_);
  return item;
}

QObject* TKvUISeparator::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) return nullptr;
  return group->addSeparator(Caption());
}

QObject* TKvUISplitter::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) return nullptr;
  KvLayoutSplitterItem* item = group->addSplitter();
  // The text is the fixed kCaption, not the element's Caption().
  item->setCaption(QString::fromLatin1(kCaption));
  return item;
}
