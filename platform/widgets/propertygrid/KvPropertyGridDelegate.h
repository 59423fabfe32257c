#pragma once
// The one delegate of the property grid: it makes the in-place editor a row
// asks for (text, list, check list, check box, spin, several spins, date,
// colour, a hosted live editor), with a "..." button when the row has a
// dialog, and writes back through the model as soon as the editor commits
// (Enter, a choice from the list, a click, leaving the editor).

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

class KvPropertyGridModel;
class KvPropertyRow;
class KvInplaceEditor;

class KvPropertyGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit KvPropertyGridDelegate(KvPropertyGridModel* model, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The in-place editor open now, if any.
  KvInplaceEditor* OpenEditor() const { return open_.data(); }

 private:
  KvPropertyGridModel* model_;
  mutable QPointer<KvInplaceEditor> open_;
};

// The in-place editor: the widget of the row's kind and an optional "..."
// button. Tests reach the parts by object name: "edit", "list", "check",
// "spin", "spin<n>", "button", "hosted".
class KvInplaceEditor : public QWidget {
  Q_OBJECT

 public:
  KvInplaceEditor(KvPropertyRow* row, KvPropertyGridModel* model, QWidget* parent);
  KvPropertyRow* Row() const { return row_; }
  void SetValue(const QVariant& value);
  QVariant Value() const;
  // Whether the value was changed by the user since SetValue.
  bool Dirty() const { return dirty_; }
  QWidget* Inner() const { return inner_; }

 signals:
  void Commit(KvInplaceEditor* editor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed();
  void commitNow();
  void fillList();

  KvPropertyRow* row_;
  KvPropertyGridModel* model_;
  QWidget* inner_ = nullptr;
  QList<QWidget*> spins_;
  bool dirty_ = false;
  bool loading_ = false;
};
