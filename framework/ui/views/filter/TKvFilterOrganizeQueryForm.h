#pragma once
// "Organizuj zapytania": the entries of an object work list's query selector
// in a grid (name, "Domyślne", "Uruchom automatycznie"). Saved queries can be
// renamed, deleted and one of them made the default; the statements of the
// data source are shown but cannot be changed. OK writes every saved query
// in place (a renamed one under its new name), deletes the keys of the rows
// removed, and reports a write that failed by the query's name; "Anuluj"
// changes nothing.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QList>

class QPushButton;
class QTableWidget;
class TKvOWLStatement;

class TKvFilterOrganizeQueryForm : public TKvBaseForm {
  Q_OBJECT
 public:
  enum Column { colName = 0, colDefault = 1, colAutoRun = 2 };
  // The list stays the caller's.
  TKvFilterOrganizeQueryForm(QWidget* parent, const QList<TKvOWLStatement*>& list);

  QTableWidget* Table() const { return m_table; }
  QPushButton* DeleteButton() const { return m_delete; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }
  // Deletes the current row (saved queries only).
  void DeleteCurrentRow();
  // Writes the changes; false (with the message shown) when a name is empty
  // or taken, or a write failed.
  bool Apply();

 private:
  int rowOf(int id) const;
  TKvOWLStatement* entryOfRow(int row) const;
  void updateButtons();
  void onItemChanged(int row, int column);

  QList<TKvOWLStatement*> m_list;
  QTableWidget* m_table;
  QPushButton* m_delete;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  bool m_filling = false;
};
