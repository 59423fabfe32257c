/*
 * Builds the horizontal strip that hosts the buttons of a page, and the separators inside it.
 * Compose adds a group to the owner's layout group, dresses it, then composes the children into
 * it. An owner that is not a KvLayoutGroup gives null and builds nothing.
 */
#include "framework/ui/elements/TKvUIButtonRow.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

TKvUIContainerValidatorClass TKvUIButtonRow::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIButtonRowValidator>();
}

QObject* TKvUIButtonRow::Compose(QObject* owner) {
  auto* parentGroup = qobject_cast<KvLayoutGroup*>(owner);
  if (!parentGroup) return nullptr;
  KvLayoutGroup* row = parentGroup->addGroup(QString(), KvLayoutDirection::Horizontal);
  SetLayoutItem(row);
  row->setCaption(QString::fromLatin1(kCaption));
  row->setLocked(true);
  row->setHeight(KvButton::touchAdjusted(kHeight));
  // The offsets are read first and written back, so the other three sides keep their values.
  QMargins offsets = row->offsets();
  offsets.setBottom(1);
  row->setOffsets(offsets);
  row->setCaptionVisible(false);
  row->setShowBorder(false);
  if (auto* page = dynamic_cast<IKvPage*>(KvUiScripting::FormOf(parentGroup->control())))
    if (auto* look = qobject_cast<KvLayoutLook*>(page->GetRowLookAndFeel())) row->setLook(look);
  // The children receive the new row as owner; the base call returns null, so the row is returned
  // separately.
  TKvUIContainer::Compose(row);
  return row;
}

void TKvUIButtonRow::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIButtonRow*>(source)) {
    borders_ = s->Borders();
    color_ = s->Color();
  }
  TKvUIContainer::Assign(source);
}

void TKvUIButtonRowSeparator::SetAlign(KvUiEl::TKvUIButtonAlign v) {
  // The alignment has two forms that must agree, so Assign also goes through this setter. Every
  // value but alignLeft becomes ahRight.
  SetAlignHorz(v == KvUiEl::alignLeft ? KvUi::ahLeft : KvUi::ahRight);
  align_ = v;
}

QObject* TKvUIButtonRowSeparator::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) return nullptr;
  return group->addSeparator();
}

void TKvUIButtonRowSeparator::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIButtonRowSeparator*>(source)) SetAlign(s->Align());
  TKvUIElement::Assign(source);
}
