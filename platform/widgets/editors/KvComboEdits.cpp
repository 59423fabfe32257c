/*
 * Implements the drop-down editors on top of TcxCustomEdit. TcxCustomComboBox does the shared work
 * with a QComboBox: it fills the list, shows a value by finding its entry and reads the value back
 * from the entry or the typed text. Subclasses change only how the list is filled and how entries
 * and values map to each other through FillItems(), ItemValue() and IndexOfValue(), which must
 * agree with one another. TcxCheckComboBox stands apart and keeps its state in the checkable
 * actions of a button's menu.
 */
#include "platform/widgets/editors/KvComboEdits.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvListEditProperties.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QFontDatabase>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

}  // namespace

TcxCustomComboBox::TcxCustomComboBox(QObject* owner) : TcxCustomEdit(owner) {}

// The cast is valid because CreateControl() makes a QComboBox; a subclass that overrides it must
// do the same.
QComboBox* TcxCustomComboBox::ComboBox() const { return static_cast<QComboBox*>(Control()); }

QWidget* TcxCustomComboBox::CreateControl() {
  auto* combo = new QComboBox(this);
  // Typed text must not become a list entry by itself when Enter is pressed.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // The activated signal comes only from a choice by the user, not from setCurrentIndex(), so
  // ShowValue() does not trigger it. The edit is reported before Accepted(), which may read the
  // new value.
  connect(combo, &QComboBox::activated, this, [this] {
    ControlEdited();
    Accepted();
  });
  return combo;
}

bool TcxCustomComboBox::fixedList() const {
  auto* p = qobject_cast<TcxCustomDropDownEditProperties*>(Properties());
  // Settings of another class count as not fixed, which makes the combo box editable.
  return p && p->m_DropDownListStyle == KvEd::lsFixedList;
}

void TcxCustomComboBox::ApplyControlProperties() {
  QComboBox* combo = ComboBox();
  const bool editable = !fixedList();
  // setEditable(true) creates a new line edit and setEditable(false) deletes it along with its
  // connections. Connecting only on a change therefore keeps exactly one set of connections when
  // the settings are applied again.
  if (combo->isEditable() != editable) {
    combo->setEditable(editable);
    if (editable) {
      connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { ControlEdited(); });
      connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the focus just leaves the field, so unmodified text is
        // not accepted.
        if (EditModified()) Accepted();
      });
    }
  }
  // Refilling loses the current entry, so the value has to be shown again afterwards.
  combo->clear();
  FillItems();
  // A row count of zero or less is raised to 1.
  if (auto* p = qobject_cast<TcxCustomDropDownEditProperties*>(Properties()))
    combo->setMaxVisibleItems(qMax(1, p->m_DropDownRows));
}

void TcxCustomComboBox::SetControlReadOnly(bool readOnly) {
  QComboBox* combo = ComboBox();
  // A read-only combo box neither drops down nor takes text.
  combo->setEnabled(!readOnly);
  // A fixed list has no line edit.
  if (combo->lineEdit()) combo->lineEdit()->setReadOnly(readOnly);
}

QVariant TcxCustomComboBox::ItemValue(int index) const { return ComboBox()->itemText(index); }

int TcxCustomComboBox::IndexOfValue(const QVariant& value) const {
  if (isEmptyValue(value)) return -1;
  // MatchFixedString compares the whole text without regard to case, so the value "abc" finds the
  // entry "ABC".
  return ComboBox()->findText(kvVarToStr(value), Qt::MatchFixedString);
}

void TcxCustomComboBox::ShowValue(const QVariant& value) {
  QComboBox* combo = ComboBox();
  const int index = IndexOfValue(value);
  combo->setCurrentIndex(index);
  // A value outside the list has index -1 and would leave the field blank, so its own text is
  // written instead. A listed value appears in the spelling of its entry.
  if (combo->isEditable()) combo->setEditText(index >= 0 ? combo->itemText(index) : (isEmptyValue(value) ? QString() : kvVarToStr(value)));
}

QVariant TcxCustomComboBox::ControlValue() const {
  QComboBox* combo = ComboBox();
  if (combo->isEditable()) {
    // Typed text counts as a choice when it matches an entry: typing "abc" where the list has
    // "ABC" gives the value of that entry. Other text becomes the value itself, or under
    // lsEditFixedList is ignored in favour of the present value. Empty text that matches no entry
    // gives null in either style.
    const QString text = combo->currentText();
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0) return ItemValue(index);
    auto* p = qobject_cast<TcxCustomDropDownEditProperties*>(Properties());
    // A list that must be matched takes no other text.
    if (p && p->m_DropDownListStyle == KvEd::lsEditFixedList && !text.isEmpty()) return EditValue();
    return text.isEmpty() ? kvNull() : QVariant(text);
  }
  const int index = combo->currentIndex();
  return index >= 0 ? ItemValue(index) : kvNull();
}

// ---- combo box ------------------------------------------------------------------

TcxComboBox::TcxComboBox(QObject* owner) : TcxCustomComboBox(owner) { Init(new TcxComboBoxProperties); }

void TcxComboBox::FillItems() {
  auto* p = static_cast<TcxComboBoxProperties*>(Properties());
  // A copy is sorted, so the settings keep their own order.
  QStringList items = p->m_Items;
  if (p->m_Sorted) items.sort(Qt::CaseInsensitive);
  ComboBox()->addItems(items);
}

TcxDBComboBox::TcxDBComboBox(QObject* owner) : TcxComboBox(owner) { InitDataBinding(); }

// ---- MRU -------------------------------------------------------------------------

TcxMRUEdit::TcxMRUEdit(QObject* owner) : TcxCustomComboBox(owner) { Init(new TcxMRUEditProperties); }

void TcxMRUEdit::FillItems() { ComboBox()->addItems(static_cast<TcxMRUEditProperties*>(Properties())->m_LookupItems); }

void TcxMRUEdit::Accepted() {
  const QVariant v = EditValue();
  // Clearing the field adds nothing to the remembered texts.
  if (isEmptyValue(v)) return;
  static_cast<TcxMRUEditProperties*>(Properties())->AddItem(kvVarToStr(v));
}

TcxDBMRUEdit::TcxDBMRUEdit(QObject* owner) : TcxMRUEdit(owner) { InitDataBinding(); }

// ---- font names ------------------------------------------------------------------

TcxFontNameComboBox::TcxFontNameComboBox(QObject* owner) : TcxCustomComboBox(owner) {
  Init(new TcxFontNameComboBoxProperties);
}

void TcxFontNameComboBox::FillItems() { ComboBox()->addItems(QFontDatabase::families()); }

// ---- colours -----------------------------------------------------------------------

namespace {

QIcon colorIcon(TColor color) {
  QPixmap pm(16, 16);
  pm.fill(kvColorToQColor(color));
  return QIcon(pm);
}

}  // namespace

TcxColorComboBox::TcxColorComboBox(QObject* owner) : TcxCustomComboBox(owner) {
  Init(new TcxColorComboBoxProperties);
  // The constructor changes the style after Init() has been given the settings, so the properties
  // are applied once more. A fixed list keeps the user from typing a text that is no colour.
  static_cast<TcxColorComboBoxProperties*>(Properties())->m_DropDownListStyle = KvEd::lsFixedList;
  ApplyProperties();
}

void TcxColorComboBox::FillItems() {
  auto* p = static_cast<TcxColorComboBoxProperties*>(Properties());
  QComboBox* combo = ComboBox();
  // Both branches store the colour as item data, which ItemValue() and IndexOfValue() rely on; the
  // text is only for display.
  if (p->Items()->Count() == 0) {
    static const TColor basic[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                   clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
    for (TColor c : basic) combo->addItem(colorIcon(c), kvColorToString(c), c);
    return;
  }
  for (TCollectionItem* i : p->Items()->ItemList()) {
    auto* item = static_cast<TcxColorComboBoxItem*>(i);
    combo->addItem(colorIcon(item->m_Color),
                   item->m_Description.isEmpty() ? kvColorToString(item->m_Color) : item->m_Description,
                   item->m_Color);
  }
}

QVariant TcxColorComboBox::ItemValue(int index) const { return ComboBox()->itemData(index); }

int TcxColorComboBox::IndexOfValue(const QVariant& value) const {
  if (isEmptyValue(value)) return -1;
  // The value is converted to a number first, as the entries are compared by colour and not by
  // text. A colour that is not listed gives -1.
  return ComboBox()->findData(int(kvVarToInt64(value)));
}

// ---- folders ----------------------------------------------------------------------

TcxShellComboBox::TcxShellComboBox(QObject* owner) : TcxCustomComboBox(owner) {
  Init(new TcxShellComboBoxProperties);
}

void TcxShellComboBox::FillItems() {
  auto* p = static_cast<TcxShellComboBoxProperties*>(Properties());
  const QDir root(p->m_RootPath.isEmpty() ? QDir::homePath() : p->m_RootPath);
  // The root comes first and always with its full path, followed by its direct subfolders by name.
  // For the root /data with a folder a, the list is "/data" and "a", or "/data" and "/data/a" with
  // m_ShowFullPath. The inherited ItemValue() returns this text, so that setting also changes the
  // value.
  ComboBox()->addItem(root.absolutePath());
  for (const QFileInfo& fi : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    ComboBox()->addItem(p->m_ShowFullPath ? fi.absoluteFilePath() : fi.fileName());
}

TcxDBShellComboBox::TcxDBShellComboBox(QObject* owner) : TcxShellComboBox(owner) { InitDataBinding(); }

// ---- images ----------------------------------------------------------------------

TcxCustomImageComboBox::TcxCustomImageComboBox(QObject* owner) : TcxCustomComboBox(owner) {}

void TcxCustomImageComboBox::FillItems() {
  // Subclasses must install TcxImageComboBoxProperties, as the methods of this class cast to it
  // unchecked.
  auto* p = static_cast<TcxImageComboBoxProperties*>(Properties());
  const QList<QPixmap> images = p->Images();
  // Every item gets one entry in the same order, even without icon or text, because ItemValue()
  // and IndexOfValue() use the entry's position as the item's index.
  for (TCollectionItem* i : p->Items()->ItemList()) {
    auto* item = static_cast<TcxImageComboBoxItem*>(i);
    // A negative image index falls back to the default: with -1 and a default of 2 the third image
    // is used. An index outside the image list gives an empty icon.
    const int index = item->m_ImageIndex >= 0 ? item->m_ImageIndex : p->m_DefaultImageIndex;
    const QIcon icon = index >= 0 && index < images.size() ? QIcon(images[index]) : QIcon();
    ComboBox()->addItem(icon, p->m_ShowDescriptions ? item->m_Description : QString());
  }
}

QVariant TcxCustomImageComboBox::ItemValue(int index) const {
  auto* p = static_cast<TcxImageComboBoxProperties*>(Properties());
  if (index < 0 || index >= p->Items()->Count()) return kvNull();
  return static_cast<TcxImageComboBoxItem*>(p->Items()->Items(index))->m_Value;
}

int TcxCustomImageComboBox::IndexOfValue(const QVariant& value) const {
  auto* p = static_cast<TcxImageComboBoxProperties*>(Properties());
  // Unlike the other lists, an empty value is looked up too, so FindItemByValue() decides whether
  // an item stands for it.
  TcxImageComboBoxItem* item = p->FindItemByValue(value);
  return item ? item->Index() : -1;
}

TcxImageComboBox::TcxImageComboBox(QObject* owner) : TcxCustomImageComboBox(owner) {
  Init(new TcxImageComboBoxProperties);
}

TcxDBImageComboBox::TcxDBImageComboBox(QObject* owner) : TcxImageComboBox(owner) { InitDataBinding(); }

// ---- check combo -------------------------------------------------------------------

TcxCheckComboBox::TcxCheckComboBox(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxCheckComboBoxProperties); }

QWidget* TcxCheckComboBox::CreateControl() {
  button_ = new QToolButton(this);
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  menu_ = new QMenu(button_);
  button_->setMenu(menu_);
  return button_;
}

void TcxCheckComboBox::ApplyControlProperties() {
  auto* p = static_cast<TcxCheckComboBoxProperties*>(Properties());
  // Clearing the menu deletes its actions with their connections and check marks; ShowValue() sets
  // the marks again.
  menu_->clear();
  for (TCollectionItem* i : p->Items()->ItemList()) {
    auto* item = static_cast<TcxCheckItem*>(i);
    QAction* a = menu_->addAction(item->m_Description);
    a->setCheckable(true);
    a->setEnabled(item->m_Enabled);
    connect(a, &QAction::toggled, this, [this] { ControlEdited(); });
  }
}

void TcxCheckComboBox::ShowValue(const QVariant& value) {
  auto* p = static_cast<TcxCheckComboBoxProperties*>(Properties());
  const QList<bool> states = p->StatesOf(value);
  const QList<QAction*> actions = menu_->actions();
  // States and actions are paired by position, and value(i) gives false when there are fewer
  // states than actions. A changed mark emits toggled, so ControlEdited() is called from here as
  // well.
  for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(states.value(i));
  button_->setText(p->GetDisplayText(value));
}

QVariant TcxCheckComboBox::ControlValue() const {
  auto* p = static_cast<TcxCheckComboBoxProperties*>(Properties());
  QList<bool> states;
  for (QAction* a : menu_->actions()) states.append(a->isChecked());
  const QVariant v = p->ValueOf(states);
  // Reading the value also refreshes the button's caption, which keeps it in step with the marks.
  button_->setText(p->GetDisplayText(v));
  return v;
}

void TcxCheckComboBox::SetControlReadOnly(bool readOnly) { button_->setEnabled(!readOnly); }
