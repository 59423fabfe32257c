#pragma once
// The criteria editor of a filter view: a list of conditions joined by AND or
// OR, each on one of the control's filter items (column, operator, value or
// two). Only the filter items can be chosen, so the criteria never name
// another column; there is no free-expression condition.

#include "framework/core/model/KvDefTypes.h"
#include "framework/ui/views/filter/TKvFilterControlCriteria.h"
#include "platform/db/filter/KvFilterSql.h"

#include "platform/db/dataset/KvDataSet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QComboBox;
class QTableWidget;

// A field the user may filter on.
struct KvFilterItem {
  QString caption;
  QString fieldName;  // the column it filters (the field's Origin, else its Name)
  KvDef::TFieldType type = KvDef::ftWideString;
  // The editor settings of the dataset field, when the view asks for them.
  QString propertiesClassName;
  QString editPropertiesXML;
};

class TKvDBFilterControl : public QWidget {
  Q_OBJECT
 public:
  explicit TKvDBFilterControl(QWidget* parent = nullptr);

  KvDataSet* DataSet() const { return m_dataSet; }
  void SetDataSet(KvDataSet* dataSet) { m_dataSet = dataSet; }

  void ClearItems();
  void AddItem(const KvFilterItem& item);
  const QList<KvFilterItem>& Items() const { return m_items; }
  // The items as the SQL generator's allowlist.
  QList<KvFilterColumn> Allowlist() const;

  // Removes every condition.
  void Clear();
  // A condition row (the field must be one of the items).
  void AddCondition(const KvGridFilterCondition& condition);
  int ConditionCount() const;
  // The criteria the rows hold now, values typed by their items.
  TKvFilterControlCriteria Criteria() const;
  void SetCriteria(const KvGridFilterCriteria& criteria);
  // The readable text of the criteria ("" for none).
  QString FilterText() const { return Criteria().filterText(); }
  QByteArray SaveToBytes() const { return Criteria().saveToBytes(); }
  // Raises "Nieprawidłowe kryteria zapytania [%s]" for damaged bytes; the
  // rows stay as they were then.
  void LoadFromBytes(const QByteArray& bytes);

  QComboBox* Joiner() const { return m_joiner; }
  QTableWidget* Table() const { return m_table; }

  // The text a row's value cell holds, as a value of the item's type (what
  // does not read stays text, for the generator to refuse).
  static QVariant TypedValue(KvDef::TFieldType type, const QString& text);

 private:
  const KvFilterItem* item(const QString& fieldName) const;
  QList<KvFilterItem> m_items;
  QPointer<KvDataSet> m_dataSet;
  QComboBox* m_joiner;
  QTableWidget* m_table;
  // Criteria loaded that the rows cannot show (nested groups), kept whole
  // until the rows change.
  std::optional<KvGridFilterCriteria> m_held;
};
