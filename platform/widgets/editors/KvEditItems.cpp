/*
 * Copies list items property by property through the Qt meta-object and tells the owning settings
 * when a list changes. The AssignTo methods share one generic routine, so an item class joins in
 * copying just by declaring its values as writable, stored properties.
 */
#include "platform/widgets/editors/KvEditItems.h"

#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include <QtCore/QMetaProperty>

namespace {

// Items copy their published values between items of one class.
void copyItem(const TPersistent* from, TPersistent* to) {
  // The classes must be identical, not merely related, because the property indexes used below are
  // taken from one class and applied to both objects.
  if (!to || from->metaObject() != to->metaObject()) TPersistent::RaiseAssignError(from, to);
  const QMetaObject* mo = from->metaObject();
  for (int i = 0; i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    // Skipping unstored properties leaves out aliases such as TcxCheckItem's Caption, whose text
    // is copied as Description. objectName stays out so that the target keeps its own name.
    if (p.isWritable() && p.isStored() && qstrcmp(p.name(), "objectName") != 0) p.write(to, p.read(from));
  }
}

}  // namespace

KvEditItemCollection::KvEditItemCollection(TcxCustomEditProperties* owner, const QMetaObject* itemClass,
                                           ItemFactory factory)
    : TCollection(owner, itemClass, std::move(factory)) {}

void KvEditItemCollection::Update(TCollectionItem*) {
  // The cast gives null for an owner that is not a settings object, and then no signal is sent.
  if (auto* p = qobject_cast<TcxCustomEditProperties*>(Owner())) emit p->Changed();
}

void TcxEditButton::AssignTo(TPersistent* dest) const { copyItem(this, dest); }
void TcxRadioGroupItem::AssignTo(TPersistent* dest) const { copyItem(this, dest); }
void TcxCheckItem::AssignTo(TPersistent* dest) const { copyItem(this, dest); }
void TcxImageComboBoxItem::AssignTo(TPersistent* dest) const { copyItem(this, dest); }
void TcxColorComboBoxItem::AssignTo(TPersistent* dest) const { copyItem(this, dest); }
