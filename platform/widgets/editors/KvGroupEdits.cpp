/*
 * Shows one edit value as radio buttons, check boxes or checkable list entries and reads it back
 * from their states. ApplyControlProperties builds them in the order of the settings' items, so
 * position i in the control stands for item i, and ShowValue and ControlValue depend on that. The
 * translation between value and states is left to the settings object. User changes are passed on
 * through ControlEdited, and the data-aware variants add a call of InitDataBinding.
 */
#include "platform/widgets/editors/KvGroupEdits.h"

#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvListEditProperties.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

TcxCustomButtonGroup::TcxCustomButtonGroup(QObject* owner) : TcxCustomEdit(owner) {}

// Has to run before the caption, the transparency or the buttons are touched, since those methods
// use box_ without a check.
QWidget* TcxCustomButtonGroup::CreateControl() {
  box_ = new QGroupBox(this);
  // Giving the box as parent installs the grid as its layout; BuildButtons fetches it from there
  // and casts it back.
  new QGridLayout(box_);
  return box_;
}

QString TcxCustomButtonGroup::Caption() const { return box_->title(); }
void TcxCustomButtonGroup::SetCaption(const QString& caption) { box_->setTitle(caption); }

void TcxCustomButtonGroup::SetTransparent(bool value) {
  transparent_ = value;
  box_->setAutoFillBackground(!value);
}

// Read-only is shown by disabling the buttons that exist at the time of the call. Buttons made by
// a later BuildButtons start out enabled.
void TcxCustomButtonGroup::SetControlReadOnly(bool readOnly) {
  for (QAbstractButton* b : buttons_) b->setEnabled(!readOnly);
}

void TcxCustomButtonGroup::BuildButtons(const QStringList& captions, int columns, bool radio) {
  // A deleted button leaves the grid and its button group by itself, but buttons_ would keep
  // dangling pointers without the clear.
  qDeleteAll(buttons_);
  buttons_.clear();
  auto* grid = static_cast<QGridLayout*>(box_->layout());
  // Zero or negative column counts become one, which also keeps the division below valid.
  const int cols = qMax(1, columns);
  // Rounds up: 5 captions in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the first
  // column and items 3 and 4 the second.
  const int rows = (int(captions.size()) + cols - 1) / cols;
  // Radio buttons get a group of their own, which makes them exclusive and is needed by ShowValue;
  // check boxes stay independent.
  auto* group = radio ? new QButtonGroup(box_) : nullptr;
  for (int i = 0; i < captions.size(); ++i) {
    QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(captions[i], box_))
                               : static_cast<QAbstractButton*>(new QCheckBox(captions[i], box_));
    if (group) group->addButton(b, i);
    // Items run down the columns, as in the list of items.
    grid->addWidget(b, rows ? i % rows : i, rows ? i / rows : 0);
    // clicked is not emitted by setChecked, so showing a value does not count as an edit by the
    // user.
    connect(b, &QAbstractButton::clicked, this, [this] { ControlEdited(); });
    buttons_.append(b);
  }
}

// ---- radio group ------------------------------------------------------------------

TcxRadioGroup::TcxRadioGroup(QObject* owner) : TcxCustomButtonGroup(owner) { Init(new TcxRadioGroupProperties); }

void TcxRadioGroup::ApplyControlProperties() {
  auto* p = static_cast<TcxRadioGroupProperties*>(Properties());
  QStringList captions;
  for (TCollectionItem* i : p->Items()->ItemList()) captions.append(static_cast<TcxRadioGroupItem*>(i)->m_Caption);
  BuildButtons(captions, p->m_Columns, true);
}

int TcxRadioGroup::ItemIndex() const {
  for (int i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->isChecked()) return i;
  return -1;
}

void TcxRadioGroup::ShowValue(const QVariant& value) {
  auto* p = static_cast<TcxRadioGroupProperties*>(Properties());
  const int index = p->IndexOfValue(value);
  if (index < 0) {
    // No button stands for the value: none is checked.
    if (QAbstractButton* checked = buttons_.value(ItemIndex())) {
      // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted for
      // this one call. With nothing checked, ItemIndex is -1, value() returns null and the block
      // is skipped.
      checked->group()->setExclusive(false);
      checked->setChecked(false);
      checked->group()->setExclusive(true);
    }
    return;
  }
  // The item list may have grown since the buttons were last built; an item without a button is
  // ignored.
  if (index < buttons_.size()) buttons_[index]->setChecked(true);
}

// With no button checked, the value is the settings' default value when that is valid, otherwise
// Null.
QVariant TcxRadioGroup::ControlValue() const {
  auto* p = static_cast<TcxRadioGroupProperties*>(Properties());
  const int index = ItemIndex();
  if (index < 0) return p->m_DefaultValue.isValid() ? p->m_DefaultValue : kvNull();
  auto* item = static_cast<TcxRadioGroupItem*>(p->Items()->Items(index));
  // Falls back to the caption just as IndexOfValue does, so the value read here leads back to an
  // item with the same value or caption.
  return item->m_Value.isValid() && !kvIsNull(item->m_Value) ? item->m_Value : QVariant(item->m_Caption);
}

// The binding is set up last, when the base constructor has already created the settings.
TcxDBRadioGroup::TcxDBRadioGroup(QObject* owner) : TcxRadioGroup(owner) { InitDataBinding(); }

// ---- check group -------------------------------------------------------------------

TcxCheckGroup::TcxCheckGroup(QObject* owner) : TcxCustomButtonGroup(owner) { Init(new TcxCheckGroupProperties); }

void TcxCheckGroup::ApplyControlProperties() {
  auto* p = static_cast<TcxCheckGroupProperties*>(Properties());
  QStringList captions;
  for (TCollectionItem* i : p->Items()->ItemList()) captions.append(static_cast<TcxCheckItem*>(i)->m_Description);
  BuildButtons(captions, p->m_Columns, false);
}

void TcxCheckGroup::ShowValue(const QVariant& value) {
  const QList<bool> states = static_cast<TcxCheckGroupProperties*>(Properties())->StatesOf(value);
  // value(i) gives false beyond the end of the list, so surplus buttons are simply unchecked.
  for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(states.value(i));
}

QVariant TcxCheckGroup::ControlValue() const {
  QList<bool> states;
  for (QAbstractButton* b : buttons_) states.append(b->isChecked());
  return static_cast<TcxCheckGroupProperties*>(Properties())->ValueOf(states);
}

// ---- check list box --------------------------------------------------------------------

TcxCheckListBox::TcxCheckListBox(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxCheckListBoxProperties); }

QListWidget* TcxCheckListBox::ListBox() const { return static_cast<QListWidget*>(Control()); }

QWidget* TcxCheckListBox::CreateControl() {
  auto* list = new QListWidget(this);
  // itemChanged also fires for changes made by code, unlike clicked, so the methods that fill or
  // adjust the list must block its signals.
  connect(list, &QListWidget::itemChanged, this, [this] { ControlEdited(); });
  return list;
}

void TcxCheckListBox::ApplyControlProperties() {
  auto* p = static_cast<TcxCheckListBoxProperties*>(Properties());
  QListWidget* list = ListBox();
  const QSignalBlocker block(list);
  list->clear();
  for (TCollectionItem* i : p->Items()->ItemList()) {
    auto* item = static_cast<TcxCheckItem*>(i);
    // Constructing the entry with the list as parent appends it and hands it over to the list.
    auto* entry = new QListWidgetItem(item->m_Description, list);
    entry->setFlags(item->m_Enabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                    : Qt::ItemIsUserCheckable);
    // An entry shows a check box only once it has a check state, so one is set even though
    // ShowValue decides the real one.
    entry->setCheckState(Qt::Unchecked);
  }
}

void TcxCheckListBox::ShowValue(const QVariant& value) {
  const QList<bool> states = static_cast<TcxCheckListBoxProperties*>(Properties())->StatesOf(value);
  const QSignalBlocker block(ListBox());
  for (int i = 0; i < ListBox()->count(); ++i)
    ListBox()->item(i)->setCheckState(states.value(i) ? Qt::Checked : Qt::Unchecked);
}

// Disabled entries are read too, so a state that the user cannot change is still kept in the
// value.
QVariant TcxCheckListBox::ControlValue() const {
  QList<bool> states;
  for (int i = 0; i < ListBox()->count(); ++i) states.append(ListBox()->item(i)->checkState() == Qt::Checked);
  return static_cast<TcxCheckListBoxProperties*>(Properties())->ValueOf(states);
}

void TcxCheckListBox::SetControlReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  const QSignalBlocker block(ListBox());
  auto* p = static_cast<TcxCheckListBoxProperties*>(Properties());
  for (int i = 0; i < ListBox()->count(); ++i) {
    // An entry is enabled only if the editor is writable and its item is enabled, so leaving
    // read-only does not unlock a disabled item. Entry i must still correspond to item i here.
    const bool enabled = !readOnly && static_cast<TcxCheckItem*>(p->Items()->Items(i))->m_Enabled;
    ListBox()->item(i)->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                         : Qt::ItemIsUserCheckable);
  }
}

TcxDBCheckListBox::TcxDBCheckListBox(QObject* owner) : TcxCheckListBox(owner) { InitDataBinding(); }
