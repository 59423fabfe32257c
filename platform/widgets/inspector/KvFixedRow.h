#pragma once
// A fixed row of the property grid, described by the window that shows it:
// caption, category, editor kind, where its values come from, how it is read
// and how a change is written back (at once, when the editor commits).

#include "platform/widgets/inspector/KvPropertyRow.h"

#include <QtGui/QIcon>

#include <functional>

struct KvFixedRowSpec {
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
  QList<KvFixedRowSpec> children;
};

class KvFixedRow : public KvPropertyRow {
 public:
  explicit KvFixedRow(KvFixedRowSpec spec) : spec_(std::move(spec)) {}
  const KvFixedRowSpec& Spec() const { return spec_; }

  // The text of a CheckList value: the names of the set bits, "<brak>" for none.
  static QString BitsText(const QStringList& names, qint64 bits);

  QString Caption() const override { return spec_.caption; }
  QString DisplayText() const override;
  bool IsCategory() const override { return spec_.category; }
  bool IsReadOnly() const override { return !spec_.category && !spec_.write && spec_.kind != KvRowEditorKind::Hosted; }
  KvRowEditorKind EditorKind() const override;
  QVariant EditValue() const override { return spec_.read ? spec_.read() : QVariant(); }
  void SetEditValue(const QVariant& value) override;
  QStringList Values() const override;
  bool SortedValues() const override { return spec_.sorted; }
  bool FreeText() const override { return spec_.freeText; }
  QList<QIcon> ValueImages() const override { return spec_.images; }
  int Minimum() const override { return spec_.minimum; }
  int Maximum() const override { return spec_.maximum; }
  QStringList SpinCaptions() const override { return spec_.spinCaptions; }
  QStringList BitNames() const override { return spec_.bitNames; }
  QWidget* CreateHostedEditor(QWidget* parent) override { return spec_.hosted ? spec_.hosted(parent) : nullptr; }
  bool CtrlCClears() const override { return spec_.ctrlCClears; }
  bool HasSubRows() const override { return !spec_.children.isEmpty(); }
  void BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) override;
  QString HelpText() const override { return spec_.help; }

 private:
  KvFixedRowSpec spec_;
};
