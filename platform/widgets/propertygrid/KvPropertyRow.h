#pragma once
// One row of the property grid. Two kinds of rows share the grid: the rows of
// an inspected object (one property editor per published property) and fixed
// rows that a window describes itself (caption, editor kind, reader, writer).
// The grid's model only speaks to this interface.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class QIcon;
class QWidget;

// The in-place editor a row asks for.
enum class KvRowEditorKind {
  None,       // not editable (category rows, read-only values)
  Text,       // one line of text
  Memo,       // several lines, edited in a dialog
  Check,      // a check box
  Spin,       // an integer between a minimum and a maximum
  List,       // a drop-down of values (fixed or free text, sorted or not)
  CheckList,  // a drop-down of check boxes, one per bit ("[a,b]" or names)
  ImageList,  // a drop-down of values with images
  Spins,      // several integers side by side
  Hosted,     // a live editor widget the row makes itself
  Color,      // a colour: identifiers and a colour dialog
  Date        // a date
};

class KvPropertyRow {
 public:
  KvPropertyRow() = default;
  virtual ~KvPropertyRow();
  KvPropertyRow(const KvPropertyRow&) = delete;
  KvPropertyRow& operator=(const KvPropertyRow&) = delete;

  virtual QString Caption() const = 0;
  // The text the value column shows.
  virtual QString DisplayText() const = 0;
  virtual bool IsCategory() const { return false; }
  virtual bool IsReadOnly() const { return false; }
  // Shown in bold: the value differs from the declared default.
  virtual bool IsModifiedValue() const { return false; }
  virtual KvRowEditorKind EditorKind() const = 0;

  // The value the in-place editor starts with and writes back (text for
  // text-like kinds, bool, int, a list of ints for Spins, bits for CheckList).
  virtual QVariant EditValue() const { return DisplayText(); }
  // Writes a value from the in-place editor; raises when it is refused.
  virtual void SetEditValue(const QVariant& value) = 0;

  // Drop-down values (asked every time the list opens).
  virtual QStringList Values() const { return {}; }
  virtual bool SortedValues() const { return false; }
  // Whether a List editor takes text that is not among its values.
  virtual bool FreeText() const { return false; }
  // Image list rows: one icon per value.
  virtual QList<QIcon> ValueImages() const;
  // Bounds of Spin and Spins rows; captions of the parts of a Spins row.
  virtual int Minimum() const { return -2147483647 - 1; }
  virtual int Maximum() const { return 2147483647; }
  virtual QStringList SpinCaptions() const { return {}; }
  // Names of the bits of a CheckList row; the text of an empty set.
  virtual QStringList BitNames() const { return {}; }
  // A Hosted row's live editor.
  virtual QWidget* CreateHostedEditor(QWidget* parent) { Q_UNUSED(parent); return nullptr; }
  // Ctrl+C in a List editor empties the value (fixed rows that ask for it).
  virtual bool CtrlCClears() const { return false; }

  // The "..." button.
  virtual bool HasDialog() const { return false; }
  virtual void RunDialog(QWidget* parent) { Q_UNUSED(parent); }

  // Revert to the declared default.
  virtual bool CanRevert() const { return false; }
  virtual void Revert() {}

  // Sub-rows: whether there are any, and making them (once, when first asked).
  virtual bool HasSubRows() const { return false; }
  virtual void BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) { Q_UNUSED(rows); }
  // Whether the sub-rows built earlier no longer fit the value (an object
  // property now holding another object).
  virtual bool SubRowsStale() const { return false; }

  // For the help pane: the type whose property this row edits, the property
  // name and its help text and link (empty for fixed rows and categories).
  virtual QString OwnerTypeName() const { return {}; }
  virtual QString PropertyName() const { return {}; }
  virtual QString HelpText() const { return {}; }
  virtual QString HelpUrl() const { return {}; }

  // Tree bookkeeping (the model's).
  KvPropertyRow* parentRow = nullptr;
  int indexInParent = 0;
  std::vector<std::unique_ptr<KvPropertyRow>> children;
  bool childrenBuilt = false;
};
