#pragma once
// The conditional-formatting rules manager of a grid view: one line per rule
// (column, kind, value or range or expression, colours, bold, whole row),
// added, removed and applied to the view.

#include "platform/widgets/grid/KvGridStyles.h"

#include <QtWidgets/QDialog>

#include <vector>

class QTableWidget;
class KvGridTableView;

class KvGridFormatRulesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit KvGridFormatRulesDialog(KvGridTableView* view, QWidget* parent = nullptr);
  void addRule(const KvGridFormatRule& rule = {});
  std::vector<KvGridFormatRule> rules() const;
  void apply();
  QTableWidget* table() const { return m_table; }

 private:
  KvGridTableView* m_view;
  QTableWidget* m_table;
};
