/*
 * Holds the state common to all menu nodes and copies part of it between them. The GUID is made
 * when first read, and changes of Enabled or Visible mark the node as modified.
 */
#include "framework/ui/menu/TKvGUIMenuCompositeBase.h"

#include <QtCore/QUuid>

TKvGUIMenuCompositeBase::TKvGUIMenuCompositeBase(QObject* owner) : TPersistent(owner) {}

TKvGUIMenuCompositeBase::TKvGUIMenuCompositeBase(QObject* owner, const QString& caption)
    : TKvGUIMenuCompositeBase(owner) {
  SetCaption(caption);
}

TKvGUIMenuCompositeBase::~TKvGUIMenuCompositeBase() = default;

QString TKvGUIMenuCompositeBase::GUID() const {
  if (guid_.isEmpty()) guid_ = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  return guid_;
}

void TKvGUIMenuCompositeBase::SetEnabled(bool value) {
  // Setting the same value again must not mark the node as modified, as nothing resets that flag.
  if (enabled_ == value) return;
  enabled_ = value;
  modified_ = true;
}

void TKvGUIMenuCompositeBase::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  modified_ = true;
}

TKvGUIMenuCompositeBase* TKvGUIMenuCompositeBase::FindByItemGUID(const QString& guid) {
  // GUID() never returns an empty text, so searching for an empty one finds nothing. Braces and
  // upper case count in the comparison.
  return GUID() == guid ? this : nullptr;
}

// No node carries item ids yet: nothing is found by one.
TKvGUIMenuCompositeBase* TKvGUIMenuCompositeBase::FindByItemID(int) { return nullptr; }

TKvGUIMenuCompositeBase* TKvGUIMenuCompositeBase::OwnerNode() const {
  return qobject_cast<TKvGUIMenuCompositeBase*>(parent());
}

void TKvGUIMenuCompositeBase::Assign(const QObject* source) {
  auto* node = qobject_cast<const TKvGUIMenuCompositeBase*>(source);
  if (!node) {
    TPersistent::Assign(source);
    return;
  }
  SetCaption(node->Caption());
  // Goes through the setter, so the target becomes modified if its value differs.
  SetEnabled(node->Enabled());
  SetImageIndex(node->ImageIndex());
  SetLargeImageIndex(node->LargeImageIndex());
}
