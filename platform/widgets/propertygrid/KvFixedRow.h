#pragma once
// A fixed row of the property grid, described by the window that shows it:
// caption, category, editor kind, where its values come from, how it is read
// and how a change is written back (at once, when the editor commits).

#include "platform/widgets/propertygrid/KvPropertyRow.h"

#include <QtGui/QIcon>

#include <functional>

struct KvFixedRowDef {
  QString caption;
  bool category = false;  // a heading over the rows in `children`
  KvRowEditorKind kind = KvRowEditorKind::Text;
  std::function<QVariant()> read;
  std::function<void(const QVariant&)> write;  // none: read-only
  std::function<QStringList()> values;          // List and ImageList, asked on every drop-down
  bool sorted = false;
  bool freeText = false;                        // List: text outside the values is taken
  bool ctrlCClears = false;                     // List: Ctrl+C empties the value
  int minimum = -2147483647 - 1, maximum = 2147483647;  // Spin and Spins
  QStringList spinCaptions;                     // Spins: one per part (the value is a list of ints)
  QStringList bitNames;                         // CheckList: bit i is 1 << i; the value is the bits
  QList<QIcon> images;                          // ImageList: one per value
  std::function<QWidget*(QWidget* parent)> hosted;  // Hosted: the live editor
  QString help;
  QList<KvFixedRowDef> children;
};

class KvFixedRow : public KvPropertyRow {
 public:
  explicit KvFixedRow(KvFixedRowDef def) : def_(std::move(def)) {}
  const KvFixedRowDef& Def() const { return def_; }

  // The text of a CheckList value: the names of the set bits, "<brak>" for none.
  static QString BitsText(const QStringList& names, qint64 bits);

  QString Caption() const override { return def_.caption; }
  QString DisplayText() const override;
  bool IsCategory() const override { return def_.category; }
  bool IsReadOnly() const override { return !def_.category && !def_.write && def_.kind != KvRowEditorKind::Hosted; }
  KvRowEditorKind EditorKind() const override;
  QVariant EditValue() const override { return def_.read ? def_.read() : QVariant(); }
  void SetEditValue(const QVariant& value) override;
  QStringList Values() const override;
  bool SortedValues() const override { return def_.sorted; }
  bool FreeText() const override { return def_.freeText; }
  QList<QIcon> ValueImages() const override { return def_.images; }
  int Minimum() const override { return def_.minimum; }
  int Maximum() const override { return def_.maximum; }
  QStringList SpinCaptions() const override { return def_.spinCaptions; }
  QStringList BitNames() const override { return def_.bitNames; }
  QWidget* CreateHostedEditor(QWidget* parent) override { return def_.hosted ? def_.hosted(parent) : nullptr; }
  bool CtrlCClears() const override { return def_.ctrlCClears; }
  bool HasSubRows() const override { return !def_.children.isEmpty(); }
  void BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) override;
  QString HelpText() const override { return def_.help; }

 private:
  KvFixedRowDef def_;
};
