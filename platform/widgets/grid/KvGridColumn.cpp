/*
 * Builds a grid column and picks its header: the caption, else the resolved field's display name,
 * else the field name.
 */
#include "platform/widgets/grid/KvGridColumn.h"

#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridEditProperties.h"

KvGridColumn::KvGridColumn(const QString& n, const QString& f) : name(n), fieldName(f) {}
KvGridColumn::~KvGridColumn() = default;

QString KvGridColumn::headerText() const {
  if (!caption.isEmpty()) return caption;
  if (field) return field->displayName();
  return fieldName;
}
