/*
 * Reads a published property's help text and URL from its metadata; an unknown property gives an
 * empty attribute.
 */
#include "framework/core/KvTypes.h"

#include "platform/base/meta/KvMetaInfo.h"

TKvPropertyAttribute TKvPropertyAttribute::Of(const QMetaObject* mo, QByteArrayView propertyName) {
  if (const KvPropInfo* p = KvMetaInfo::Find(mo, propertyName)) return {p->help, p->url};
  return {};
}
