/*
 * Binds the columns of an in-memory dataset from its field defs or, when none were added, from the
 * attached fields of kind fkData; opening it reads no rows.
 */
#include "platform/db/dataset/KvMemDataSet.h"

#include "platform/db/dataset/KvField.h"

void KvMemDataSet::addFieldDef(const QString& name, TFieldType type, int size, bool required) {
  QList<KvFieldDef> defs = fieldDefs();
  KvFieldDef d;
  d.name = name;
  d.dataType = type;
  d.size = size;
  d.required = required;
  defs << d;
  setFieldDefs(defs);
}

void KvMemDataSet::openCursor() {
  QList<KvFieldDef> defs = fieldDefs();
  if (defs.isEmpty()) {
    for (KvField* f : fields()) {
      if (f->fieldKind() != fkData) continue;
      KvFieldDef d;
      d.name = f->fieldName();
      d.dataType = f->dataType();
      d.size = f->size();
      defs << d;
    }
  }
  bindFieldDefs(defs);
}
