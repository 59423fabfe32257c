/*
 * Finds rows of a dataset by key or by text. Keys and texts lie in two parallel lists in view
 * order, and a map leads from a key's text form to its position, so a key needs no scan. Nothing
 * is read when the source is set: each lookup first calls ensure(), which rebuilds everything if
 * the rows have changed.
 */
#include "platform/widgets/editors/KvLookupIndex.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

}  // namespace

void KvLookupIndex::SetSource(KvDataSet* dataSet, const QString& keyFieldNames, const QString& listFieldName) {
  dataSet_ = dataSet;
  keyFieldNames_ = keyFieldNames;
  listFieldName_ = listFieldName;
  Invalidate();
}

// A one-part list gives the same text as the bare value. Several parts are joined by a separator,
// so "1","23" and "12","3" stay different keys.
QString KvLookupIndex::KeyText(const QVariant& key) {
  if (isEmptyValue(key)) return QString();
  if (key.metaType().id() == QMetaType::QVariantList) {
    const QVariantList list = key.toList();
    if (list.size() == 1) return KeyText(list.first());
    QStringList parts;
    for (const QVariant& v : list) parts.append(isEmptyValue(v) ? QString() : kvVarToStr(v));
    return parts.join(QChar(0x1F));
  }
  return kvVarToStr(key);
}

void KvLookupIndex::ensure() {
  KvDataSet* ds = dataSet_;
  if (!ds || !ds->active()) {
    if (rowCount_ != 0) {
      byKey_.clear();
      keys_.clear();
      texts_.clear();
      rowCount_ = 0;
    }
    // Matches no ordinary version, so the rows are read anew once the dataset is active again.
    version_ = ~quint64(0);
    return;
  }
  const int rows = int(ds->view().size());
  if (ds->rowsVersion() == version_ && rows == rowCount_) return;
  version_ = ds->rowsVersion();
  rowCount_ = rows;
  byKey_.clear();
  keys_.clear();
  texts_.clear();
  QList<KvField*> keyFields;
  for (const QString& name : keyFieldNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (KvField* f = ds->findField(name.trimmed())) keyFields.append(f);
  KvField* listField = ds->findField(listFieldName_);
  // Version and row count are already recorded, so an index without key fields stays empty and is
  // not retried until the rows change.
  if (keyFields.isEmpty()) return;
  const KvRowStore& store = ds->store();
  keys_.reserve(rows);
  texts_.reserve(rows);
  byKey_.reserve(rows);
  for (int row : ds->view()) {
    QVariant key;
    if (keyFields.size() == 1) {
      key = keyFields[0]->storeColumn() >= 0 ? store.value(row, keyFields[0]->storeColumn()) : QVariant();
    } else {
      QVariantList parts;
      for (KvField* f : keyFields) parts.append(f->storeColumn() >= 0 ? store.value(row, f->storeColumn()) : QVariant());
      key = parts;
    }
    QString text;
    if (listField && listField->storeColumn() >= 0) {
      const QVariant v = store.value(row, listField->storeColumn());
      text = isEmptyValue(v) ? QString() : kvVarToStr(v);
    }
    const QString kt = KeyText(key);
    // The first row wins for a repeated key: keys 5, 7, 5 map 5 to position 0. The lists still
    // take all three rows, so positions keep matching the view.
    if (!byKey_.contains(kt)) byKey_.insert(kt, int(keys_.size()));
    keys_.append(key);
    texts_.append(text);
  }
}

// An unknown key and a row with an empty text both give an empty string; Contains tells them
// apart.
QString KvLookupIndex::TextOf(const QVariant& key) {
  ensure();
  const int i = byKey_.value(KeyText(key), -1);
  return i < 0 ? QString() : texts_[i];
}

bool KvLookupIndex::Contains(const QVariant& key) {
  ensure();
  return byKey_.contains(KeyText(key));
}

QVariant KvLookupIndex::KeyOfText(const QString& text, Qt::CaseSensitivity cs) {
  ensure();
  // Scans in view order, so the first of several equal texts gives the key.
  for (int i = 0; i < texts_.size(); ++i)
    if (texts_[i].compare(text, cs) == 0) return keys_[i];
  return QVariant();
}

int KvLookupIndex::IndexOfKey(const QVariant& key) {
  ensure();
  return byKey_.value(KeyText(key), -1);
}

int KvLookupIndex::Count() {
  ensure();
  return int(keys_.size());
}

QVariant KvLookupIndex::KeyAt(int index) {
  ensure();
  // value() accepts a position outside the list, such as -1, and gives an invalid QVariant.
  return keys_.value(index);
}

QString KvLookupIndex::TextAt(int index) {
  ensure();
  return texts_.value(index);
}
