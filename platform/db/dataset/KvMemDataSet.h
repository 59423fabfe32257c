#pragma once
// A dataset whose rows are made in memory: fields come from field defs
// (addFieldDef) or from fields attached before open; rows from Append/Post.

#include "platform/db/dataset/KvDataSet.h"

class KvMemDataSet : public KvDataSet {
  Q_OBJECT
 public:
  explicit KvMemDataSet(QObject* parent = nullptr) : KvDataSet(parent) {}
  void addFieldDef(const QString& name, TFieldType type, int size = 0, bool required = false);
  void createDataSet() { open(); }

 protected:
  void openCursor() override;
  void refreshRows() override {}
};
