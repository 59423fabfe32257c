#pragma once
// The navigator under a grid: buttons that move through and change the
// records of the grid's dataset, and the info panel "3 z 120".

#include <QtWidgets/QWidget>

#include <array>

class QLabel;
class QToolButton;
class KvGridTableView;

class KvGridNavigator : public QWidget {
  Q_OBJECT
 public:
  enum Button { First, Prior, Next, Last, Append, Insert, Delete, Edit, Post, Cancel, Refresh, Filter, ButtonCount };
  explicit KvGridNavigator(KvGridTableView* view);

  QToolButton* button(Button b) const { return m_buttons[static_cast<size_t>(b)]; }
  void setButtonVisible(Button b, bool visible);
  bool buttonVisible(Button b) const;
  QLabel* info() const { return m_info; }
  // "[RecordIndex] z [RecordCount]"
  QString infoMask() const { return m_mask; }
  void setInfoMask(const QString& mask) { m_mask = mask; updateState(); }
  bool infoVisible() const;
  void setInfoVisible(bool visible);
  // Enables the buttons for the dataset's state and fills the info panel.
  void updateState();

 private:
  void press(Button b);
  KvGridTableView* m_view;
  std::array<QToolButton*, ButtonCount> m_buttons{};
  std::array<bool, ButtonCount> m_visible{};
  QLabel* m_info;
  QString m_mask = QStringLiteral("[RecordIndex] z [RecordCount]");
};

// The standard navigator of a grid view: visible or not; when visible the
// info panel shows "[RecordIndex] z [RecordCount]", Append, Insert, Delete
// and Edit follow the data options, Post and Cancel show when any of them is
// on, Filter is hidden.
void kvSetupGridNavigator(KvGridTableView* view, bool appending, bool inserting, bool deleting, bool editing, bool visible);
// The standard find panel: shown on demand, input applied after 2000 ms,
// "Wpisz tekst do wyszukania...", a close button and no clear or find button.
void kvSetupGridFindPanel(KvGridTableView* view);
