/*
 * Lets storeWidth decide whether Width is stored; other properties report true.
 */
#include "MetaSample.h"

#include <QtCore/QMetaProperty>

bool TMetaSample::IsStored(const QMetaProperty& p) const {
  if (qstrcmp(p.name(), "Width") == 0) return storeWidth;
  return true;
}
