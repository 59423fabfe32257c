#pragma once
// The filter builder: the grid's filter as a list of conditions joined by
// AND or OR (each: column, operator, value or two), edited and applied.
// A filter the list cannot show (nested groups) is offered as one
// expression condition holding its text.

#include "platform/db/filter/KvGridFilterCriteria.h"

#include <QtWidgets/QDialog>

class QComboBox;
class QTableWidget;
class KvGridDataController;

class KvGridFilterBuilder : public QDialog {
  Q_OBJECT
 public:
  KvGridFilterBuilder(KvGridDataController* controller, QWidget* parent = nullptr);

  void addCondition(const KvGridFilterCondition& c = {});
  int conditionCount() const;
  // The conditions as the dialog holds them now.
  KvGridFilterCriteria criteria() const;
  // Sets the controller's filter (false with the error shown when refused).
  bool apply();
  QComboBox* joiner() const { return m_joiner; }
  QTableWidget* table() const { return m_table; }

 private:
  void load(const KvGridFilterCriteria& c);
  QVariant typed(const QString& fieldName, const QString& text) const;
  KvGridDataController* m_c;
  QComboBox* m_joiner;
  QTableWidget* m_table;
};

// The operators the builder offers, with their captions.
QList<QPair<KvGridFilterOp, QString>> kvGridFilterOperators();
