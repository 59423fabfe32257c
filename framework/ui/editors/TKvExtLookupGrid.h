#pragma once
// The drop-down of the grid lookup combo boxes: a popup window showing the
// rows of the lookup provider in the system's grid table view (without a
// view definition), with a search panel above
// the grid when the settings name search fields. The search box keeps the
// focus while Up, Down, PgUp and PgDn move the grid's focused row; Enter
// accepts the focused row and Esc closes without a choice. An editable
// drop-down (the editor's FocusPopup) takes the focus: a click focuses a row,
// a double click accepts it. Otherwise the rows follow the mouse and a click
// accepts. An editable drop-down whose view edits its rows (SetViewEditing)
// leaves Enter to the grid's cell editing: Ctrl+Enter posts a running edit
// and accepts the row, Esc during a cell edit only ends that edit.

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QFrame>

#include <functional>

class TKvGridDBTableView;
class QFrame;
class TKvCustomProvider;
class TKvTextEditUISearchItem;
class QKeyEvent;

class TKvExtLookupGrid : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kSearchPanelHeight = 25;

  explicit TKvExtLookupGrid(QWidget* editor);
  ~TKvExtLookupGrid() override;

  // Binds the grid to the provider's rows: one column per visible field, the
  // key fields identifying a row. The view is named after the data source.
  void Bind(TKvCustomProvider* provider, const QString& datasetName, const QString& keyFieldNames);
  TKvGridDBTableView* View() const { return view_; }
  // Made on the first opening with search fields, once per drop-down.
  QFrame* SearchPanel() const { return panel_; }
  TKvTextEditUISearchItem* SearchBox() const { return box_; }
  void EnsureSearchPanel(const QString& searchFields, TKvCustomProvider* provider);

  // Shows the drop-down under the editor, the row of the key focused.
  // rows: rows the grid shows without scrolling.
  void Popup(const QVariant& key, int rows, bool autoHeight);
  // The height for that many rows (+25 px with the search panel); measured
  // on the laid-out drop-down.
  int HeightForRows(int rows) const;
  // Closes; with accept the focused row's key goes to OnAccept.
  void CloseUp(bool accept);
  QVariant FocusedKey() const;
  bool Editable() const { return editable_; }
  void SetEditable(bool editable);
  // Whether the view edits its rows (takes effect in an editable drop-down).
  bool ViewEditing() const { return viewEditing_; }
  void SetViewEditing(bool editing);

  std::function<void(const QVariant& key)> OnAccept;
  std::function<void()> OnClosed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void focusKey(const QVariant& key);
  void clearSearch();
  bool editsInGrid() const { return editable_ && viewEditing_; }
  // Ctrl+Enter in an editing drop-down: the running edit and the row are
  // posted, then the row is accepted; an error keeps the drop-down open.
  void postAndAccept();
  // A key that opens a cell's editor (F2, a printable character) puts the
  // focused row into edit first.
  bool startsCellEdit(const QKeyEvent* key) const;
  void beginRowEdit();
  // Closing without a choice drops a cell edit and an unposted row change.
  void cancelRowEdit();
  // Ctrl+Enter reaches a cell's editor before the grid's own handling.
  class KvDropDownKeys* keys_ = nullptr;

  QPointer<QWidget> editor_;
  TKvGridDBTableView* view_;
  QFrame* panel_ = nullptr;
  TKvTextEditUISearchItem* box_ = nullptr;
  bool closing_ = false;
  bool editable_ = false;
  bool viewEditing_ = false;
  friend class KvDropDownKeys;
};
