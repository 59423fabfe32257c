/*
 * Draws the grid's cells and makes, fills and reads the widgets that edit a value. A user's change
 * marks the in-place editor dirty, and a commit sends the value through the model, after which the
 * editor is loaded again with what the row kept. Loading raises a flag that keeps the widgets' own
 * change signals from counting as edits. The editor holds a plain pointer to its row, and a write
 * may replace rows, so the write paths ask the model whether the row still exists before using it.
 */
#include "platform/widgets/propertygrid/KvPropertyGridDelegate.h"

#include "platform/widgets/propertygrid/KvFixedRow.h"
#include "platform/widgets/propertygrid/KvPropertyGridModel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/widgets/dialogs/KvModalRun.h"

namespace {

// A drop-down whose values are asked from the row each time it opens.
class KvValueCombo : public QComboBox {
 public:
  KvValueCombo(KvPropertyRow* row, QWidget* parent) : QComboBox(parent), row_(row) {}
  // Replaces the entries but keeps the shown text. If the text is no longer among the values, an
  // editable box keeps it as typed text and a fixed list shows no choice. Signals are blocked so
  // that the refill does not look like a change.
  void fill() {
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    const QStringList values = row_->Values();
    const QList<QIcon> images = row_->ValueImages();
    // Values beyond the end of the image list get an empty icon.
    for (int i = 0; i < values.size(); ++i) addItem(i < images.size() ? images[i] : QIcon(), values[i]);
    const int at = findText(text);
    if (at >= 0) setCurrentIndex(at);
    else if (isEditable()) setEditText(text);
    else setCurrentIndex(-1);
  }
  void showPopup() override {
    fill();
    QComboBox::showPopup();
  }

 private:
  KvPropertyRow* row_;
};

// A drop-down of check boxes, one per bit; the box shows the set bits.
class KvCheckCombo : public QComboBox {
 public:
  KvCheckCombo(const QStringList& names, bool setText, QWidget* parent)
      : QComboBox(parent), names_(names), setText_(setText) {
    auto* m = new QStandardItemModel(this);
    for (const QString& n : names) {
      auto* item = new QStandardItem(n);
      item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      // An item shows a check box only once it holds a check state, so the unchecked state is
      // stored explicitly.
      item->setData(Qt::Unchecked, Qt::CheckStateRole);
      m->appendRow(item);
    }
    setModel(m);
    connect(m, &QStandardItemModel::itemChanged, this, [this] { update(); });
  }
  // Item i stands for bit i, so with the first and third items checked the result is 1 + 4 = 5.
  qint64 bits() const {
    auto* m = static_cast<QStandardItemModel*>(model());
    qint64 b = 0;
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->item(i)->checkState() == Qt::Checked) b |= qint64(1) << i;
    return b;
  }
  // The reverse of bits(): 5 checks the first and third items. The model's signals are blocked, or
  // each item set here would commit a half-loaded value; the repaint they would have caused is
  // therefore asked for by hand.
  void setBits(qint64 b) {
    auto* m = static_cast<QStandardItemModel*>(model());
    const QSignalBlocker block(m);
    for (int i = 0; i < m->rowCount(); ++i) m->item(i)->setCheckState(b & (qint64(1) << i) ? Qt::Checked : Qt::Unchecked);
    update();
  }
  // In the set form, names A, B, C with bits 5 give "[A,C]", and no bits give "[]". Otherwise the
  // fixed row's own wording is used, so the box reads like the cell.
  QString text() const {
    if (!setText_) return KvFixedRow::BitsText(names_, bits());
    QStringList on;
    for (int i = 0; i < names_.size(); ++i)
      if (bits() & (qint64(1) << i)) on << names_[i];
    return QLatin1Char('[') + on.join(QLatin1Char(',')) + QLatin1Char(']');
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The box's current entry says nothing about the checked items, so the painted text is
    // replaced by the summary of all set bits.
    opt.currentText = text();
    style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
    style()->drawControl(QStyle::CE_ComboBoxLabel, &opt, &p, this);
  }

 private:
  QStringList names_;
  bool setText_;
};

// A property's own editor uses the bracketed set text; other rows use the fixed-row text.
bool isSetEditor(KvPropertyRow* row) { return dynamic_cast<KvPropertyEditor*>(row) != nullptr; }

}  // namespace

KvInplaceEditor::KvInplaceEditor(KvPropertyRow* row, KvPropertyGridModel* model, QWidget* parent)
    : QWidget(parent), row_(row), model_(model) {
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  switch (row->EditorKind()) {
    case KvRowEditorKind::Check: {
      auto* c = new QCheckBox(this);
      // A click is a finished edit and is written at once. changed() must come first, since
      // commitNow() does nothing while the editor is not dirty.
      connect(c, &QCheckBox::toggled, this, [this] { changed(); commitNow(); });
      inner_ = c;
      break;
    }
    case KvRowEditorKind::Spin: {
      auto* s = new QSpinBox(this);
      s->setRange(row->Minimum(), row->Maximum());
      // Stepping or typing only marks the value; it is written when editing finishes, by Enter or
      // by losing the focus, so intermediate numbers do not reach the object.
      connect(s, &QSpinBox::valueChanged, this, [this] { changed(); });
      connect(s, &QSpinBox::editingFinished, this, [this] { commitNow(); });
      inner_ = s;
      break;
    }
    case KvRowEditorKind::Spins: {
      auto* box = new QWidget(this);
      auto* l = new QHBoxLayout(box);
      l->setContentsMargins(0, 0, 0, 0);
      const QStringList captions = row->SpinCaptions();
      for (int i = 0; i < captions.size(); ++i) {
        if (!captions[i].isEmpty()) l->addWidget(new QLabel(captions[i], box));
        auto* s = new QSpinBox(box);
        // The number in the name is the position in the captions and also in the list that Value()
        // returns.
        s->setObjectName(QStringLiteral("spin%1").arg(i));
        s->setRange(row->Minimum(), row->Maximum());
        connect(s, &QSpinBox::valueChanged, this, [this] { changed(); });
        connect(s, &QSpinBox::editingFinished, this, [this] { commitNow(); });
        l->addWidget(s, 1);
        spins_ << s;
      }
      inner_ = box;
      break;
    }
    case KvRowEditorKind::List:
    case KvRowEditorKind::ImageList:
    case KvRowEditorKind::Color: {
      auto* c = new KvValueCombo(row, this);
      // A colour can be typed whatever FreeText() says; the other lists take typed text only when
      // the row allows it.
      const bool free = row->FreeText() || row->EditorKind() == KvRowEditorKind::Color;
      c->setEditable(free);
      c->setInsertPolicy(QComboBox::NoInsert);
      // activated comes only from a user's choice, so filling the list or setting its index from
      // code does not commit.
      connect(c, &QComboBox::activated, this, [this] { changed(); commitNow(); });
      if (free) {
        // The filter is put on the line edit as well as on the box, so the clearing key is caught
        // whichever of them receives it.
        c->lineEdit()->installEventFilter(this);
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this] { changed(); });
        connect(c->lineEdit(), &QLineEdit::returnPressed, this, [this] { commitNow(); });
      }
      c->installEventFilter(this);
      inner_ = c;
      break;
    }
    case KvRowEditorKind::CheckList: {
      // setBits() blocks this model's signals, so only a user's tick arrives here, and each tick
      // is written at once.
      auto* c = new KvCheckCombo(row->BitNames(), isSetEditor(row), this);
      connect(static_cast<QStandardItemModel*>(c->model()), &QStandardItemModel::itemChanged, this,
              [this] { changed(); commitNow(); });
      inner_ = c;
      break;
    }
    case KvRowEditorKind::Hosted:
      // The row supplies the widget itself and may give none, hence the null check below. Its
      // signals are not connected here, so its edits do not mark this editor dirty.
      inner_ = row->CreateHostedEditor(this);
      break;
    case KvRowEditorKind::None:
    case KvRowEditorKind::Memo: {
      auto* l = new QLineEdit(this);
      // The line only displays the value; a memo is changed in the dialog behind the button.
      l->setReadOnly(true);
      inner_ = l;
      break;
    }
    case KvRowEditorKind::Text:
    case KvRowEditorKind::Date: {
      auto* l = new QLineEdit(this);
      // textEdited reports typing but not setText, so loading a value leaves the editor unmarked.
      // Leaving an untouched field then writes nothing.
      connect(l, &QLineEdit::textEdited, this, [this] { changed(); });
      connect(l, &QLineEdit::editingFinished, this, [this] { commitNow(); });
      inner_ = l;
      break;
    }
  }
  if (inner_) {
    // A name already set on the widget, such as by a hosted editor, is kept. The table is indexed
    // by the numeric value of the editor kind, so its entries must stay in the order of that
    // enumeration, and a new kind needs an entry at its own position.
    if (inner_->objectName().isEmpty()) {
      const char* names[] = {"", "edit", "edit", "check", "spin", "list", "list", "list", "spins", "hosted", "list", "edit"};
      inner_->setObjectName(QLatin1String(names[int(row->EditorKind())]));
      if (row->EditorKind() == KvRowEditorKind::None || row->EditorKind() == KvRowEditorKind::Memo)
        inner_->setObjectName(QStringLiteral("edit"));
    }
    layout->addWidget(inner_, 1);
    // Focus given to the editor as a whole lands in the widget that takes the input.
    setFocusProxy(inner_);
  }
  if (row->HasDialog() || row->EditorKind() == KvRowEditorKind::Memo) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("button"));
    b->setText(QStringLiteral("..."));
    // A button without focus leaves it in the field, so pressing it does not by itself finish the
    // edit there.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this] {
      if (row_->EditorKind() == KvRowEditorKind::Memo) {
        QDialog dialog(this);
        dialog.setWindowTitle(row_->Caption());
        auto* v = new QVBoxLayout(&dialog);
        auto* memo = new QPlainTextEdit(&dialog);
        memo->setObjectName(QStringLiteral("memo"));
        memo->setPlainText(row_->EditValue().toString());
        v->addWidget(memo);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        v->addWidget(buttons);
        // Only OK writes; Cancel leaves the row's value as it was.
        if (kvRunModal(&dialog) == QDialog::Accepted) model_->WriteRow(row_, memo->toPlainText());
      } else {
        model_->RunRowDialog(row_, this);
      }
      // The dialog may have replaced the value and with it this row, so the row is looked up
      // before it is read again.
      if (model_->ContainsRow(row_)) SetValue(row_->EditValue());
    });
    layout->addWidget(b);
  }
}

void KvInplaceEditor::changed() {
  if (!loading_) dirty_ = true;
}

// One edit can end twice, for instance by Enter and then by losing the focus; the cleared flag
// makes the second call do nothing.
void KvInplaceEditor::commitNow() {
  if (loading_ || !dirty_) return;
  emit Commit(this);
  dirty_ = false;
}

// For rows that allow it, the platform's copy key empties the value instead of copying.
bool KvInplaceEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && row_->CtrlCClears()) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->matches(QKeySequence::Copy)) {
      if (auto* c = qobject_cast<QComboBox*>(inner_)) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
      }
      // The box was emptied with its signals blocked, so the edit has to be marked here or
      // commitNow() would skip it.
      dirty_ = true;
      commitNow();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void KvInplaceEditor::SetValue(const QVariant& value) {
  loading_ = true;
  switch (row_->EditorKind()) {
    // Either a boolean or the text "True" ticks the box. Value() answers with text for a
    // property's editor and with a boolean for other rows.
    case KvRowEditorKind::Check: static_cast<QCheckBox*>(inner_)->setChecked(value.toBool() || value.toString() == QLatin1String("True")); break;
    case KvRowEditorKind::Spin: static_cast<QSpinBox*>(inner_)->setValue(value.toInt()); break;
    case KvRowEditorKind::Spins: {
      const QVariantList v = value.toList();
      // Spins without a value are set to 0, within their range: three spins given {4, 7} show 4, 7
      // and 0 if the range allows them.
      for (int i = 0; i < spins_.size(); ++i) static_cast<QSpinBox*>(spins_[i])->setValue(i < v.size() ? v[i].toInt() : 0);
      break;
    }
    case KvRowEditorKind::List:
    case KvRowEditorKind::ImageList:
    case KvRowEditorKind::Color: {
      auto* c = static_cast<KvValueCombo*>(inner_);
      c->setEditable(c->isEditable());
      // An editable box takes the text as it is, in the list or not. A fixed list has to be filled
      // first, because findText() can only find entries already there; an unknown value leaves no
      // choice.
      if (c->isEditable()) c->setEditText(value.toString());
      else {
        c->fill();
        c->setCurrentIndex(c->findText(value.toString()));
      }
      break;
    }
    case KvRowEditorKind::CheckList: static_cast<KvCheckCombo*>(inner_)->setBits(value.toLongLong()); break;
    case KvRowEditorKind::Hosted: break;
    default:
      // The read-only line of a memo or a row without an editor shows the display text, as it is
      // never written back from here.
      if (auto* l = qobject_cast<QLineEdit*>(inner_))
        l->setText(row_->EditorKind() == KvRowEditorKind::Memo || row_->EditorKind() == KvRowEditorKind::None
                       ? row_->DisplayText()
                       : value.toString());
      break;
  }
  loading_ = false;
  // The loaded value is the new starting point, so only later changes count as edits.
  dirty_ = false;
}

QVariant KvInplaceEditor::Value() const {
  switch (row_->EditorKind()) {
    case KvRowEditorKind::Check: {
      const bool on = static_cast<QCheckBox*>(inner_)->isChecked();
      if (dynamic_cast<KvPropertyEditor*>(row_)) return on ? QStringLiteral("True") : QStringLiteral("False");
      return on;
    }
    case KvRowEditorKind::Spin: return static_cast<QSpinBox*>(inner_)->value();
    case KvRowEditorKind::Spins: {
      QVariantList v;
      for (QWidget* s : spins_) v << static_cast<QSpinBox*>(s)->value();
      return v;
    }
    case KvRowEditorKind::List:
    case KvRowEditorKind::ImageList:
    case KvRowEditorKind::Color: return static_cast<QComboBox*>(inner_)->currentText();
    case KvRowEditorKind::CheckList: return static_cast<KvCheckCombo*>(inner_)->bits();
    default:
      if (auto* l = qobject_cast<QLineEdit*>(inner_)) return l->text();
      return {};
  }
}

KvPropertyGridDelegate::KvPropertyGridDelegate(KvPropertyGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget* KvPropertyGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const {
  KvPropertyRow* row = KvPropertyGridModel::RowOf(index);
  // Names are not editable; only the value column of an existing row gets an editor.
  if (!row || index.column() != 1) return nullptr;
  auto* editor = new KvInplaceEditor(row, model_, parent);
  open_ = editor;
  // WriteRow() refreshes the model while the editor is still dirty, and setEditorData() skips
  // dirty editors. The value therefore has to be loaded explicitly after the write.
  connect(editor, &KvInplaceEditor::Commit, this, [this](KvInplaceEditor* e) {
    if (!model_->ContainsRow(e->Row())) return;
    model_->WriteRow(e->Row(), e->Value());
    // Show what the object kept (the row may have gone with a replaced value).
    if (model_->ContainsRow(e->Row())) e->SetValue(e->Row()->EditValue());
  });
  return editor;
}

void KvPropertyGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = static_cast<KvInplaceEditor*>(editor);
  if (e->Dirty()) return;  // a refresh while typing keeps the typed text
  e->SetValue(index.data(Qt::EditRole));
}

void KvPropertyGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  auto* e = static_cast<KvInplaceEditor*>(editor);
  // An untouched editor writes nothing when it is closed, so merely walking through the rows does
  // not change the objects.
  if (e->Dirty() && model_->ContainsRow(e->Row())) model_->WriteRow(e->Row(), e->Value());
}

void KvPropertyGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The base class deletes the editor later, so the pointer would still name it until then. It is
  // cleared only for this editor, as another one may be open already.
  if (editor == open_) open_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void KvPropertyGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

QSize KvPropertyGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // The row is at least the text height plus 6 pixels: a 16-pixel font gives 22 or more.
  s.setHeight(qMax(s.height(), option.fontMetrics.height() + 6));
  return s;
}

void KvPropertyGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  // The grid's lines between the cells.
  painter->save();
  painter->setPen(option.palette.color(QPalette::Mid));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  // The line on the right is drawn for the name column only, where it separates names from values.
  if (index.column() == 0) painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
  painter->restore();
}
