#pragma once
// Key to text of the rows of a lookup list: built once from the rows of the
// list dataset and built again only when its rows change (the dataset's rows
// version), so cells find a key's text without a scan per cell.

#include "platform/db/dataset/KvDataSet.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class KvDataSet;

class KvLookupIndex {
 public:
  void SetSource(KvDataSet* dataSet, const QString& keyFieldNames, const QString& listFieldName);
  KvDataSet* DataSet() const { return dataSet_; }
  // The list text of the row whose key fields equal the key (a list of
  // values for several key fields); empty when no row has it.
  QString TextOf(const QVariant& key);
  bool Contains(const QVariant& key);
  // The key of the first row whose list text equals the text (by default
  // regardless of case); invalid when none.
  QVariant KeyOfText(const QString& text, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
  // Rows in view order: keys and texts.
  int Count();
  QVariant KeyAt(int index);
  // The position of the row with that key, -1 when none.
  int IndexOfKey(const QVariant& key);
  QString TextAt(int index);
  // Forces the next question to read the rows again.
  void Invalidate() { version_ = ~quint64(0); }

  // The text form of a key, the same for 1, "1" and [1].
  static QString KeyText(const QVariant& key);

 private:
  void ensure();

  QPointer<KvDataSet> dataSet_;
  QString keyFieldNames_, listFieldName_;
  quint64 version_ = ~quint64(0);
  int rowCount_ = -1;
  QHash<QString, int> byKey_;  // key text -> position in keys_/texts_
  QList<QVariant> keys_;
  QStringList texts_;
};
