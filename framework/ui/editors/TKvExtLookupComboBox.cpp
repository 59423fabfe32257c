/*
 * Implements lookup combo boxes that drop down a grid over a provider, stand-alone and data-aware,
 * together with their settings classes. Opening creates the grid once, binds it to the current
 * provider and passes it the settings; the key picked there comes back through EditByUser. The
 * ExtR variant supports keys of several fields: a choice puts the key into the record's key fields
 * and the display text into the bound field. It can also hold a page link, which its first button
 * opens.
 */
#include "framework/ui/editors/TKvExtLookupComboBox.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/ui/editors/TKvExtLookupGrid.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/base/KvVariant.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

// The ellipsis button's picture: three dots.
QIcon ellipsisIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 60));
  for (int x : {3, 8, 13}) painter.drawEllipse(QPointF(x, 11), 1.4, 1.4);
  return QIcon(pm);
}

// The clear button's picture: the first image of the shared list; a cross
// when the program has no GUI data module.
QIcon clearIcon() {
  if (TkvGUIDataModule* m = kvGUIDataModule()) return m->Images().Icon(0);
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter painter(&pm);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(60, 60, 60), 1.6));
  painter.drawLine(QPointF(4, 4), QPointF(12, 12));
  painter.drawLine(QPointF(12, 4), QPointF(4, 12));
  return QIcon(pm);
}

}  // namespace
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditDataBinding.h"

TKvExtLookupComboBoxProperties::TKvExtLookupComboBoxProperties(QObject* owner) : TKvLookupComboBoxProperties(owner) {}

// The filter is kept twice, as the inherited property and as the dataset macro, and both are set
// together. An equal value changes neither.
void TKvExtLookupComboBoxProperties::SetDropDownFilter(const QString& value) {
  if (value == DropDownFilter()) return;
  TKvLookupComboBoxProperties::SetDropDownFilter(value);
  SetDatasetMacro(value);
}

// With search fields the grid has to take the focus; ShowDropDownWindow passes this flag on to it.
void TKvExtLookupComboBoxProperties::DatasetBound() {
  if (!m_SearchFields.isEmpty()) m_FocusPopup = true;
}

// The view-editing flag is copied here on top of the inherited settings; a source of another class
// leaves it unchanged.
void TKvExtLookupComboBoxProperties::Assign(const QObject* source) {
  TKvLookupComboBoxProperties::Assign(source);
  if (auto* src = qobject_cast<const TKvExtLookupComboBoxProperties*>(source)) viewEditing_ = src->viewEditing_;
}

// Open drop-downs are closed first, through the signal connected in addButtons, so no grid is
// showing while the data is refreshed.
void TKvExtRLookupComboBoxProperties::UpdateItems(bool) {
  emit CloseDropDowns();
  RefreshExternalData();
}

QString TKvExtLookupComboBoxProperties::ListFieldName() const {
  return m_ListFieldName.isEmpty() ? TKvLookupComboBoxProperties::ListFieldName() : m_ListFieldName;
}

TKvExtRLookupComboBoxProperties::TKvExtRLookupComboBoxProperties(QObject* owner)
    : TKvExtLookupComboBoxProperties(owner) {
  m_DropDownListStyle = KvEd::lsEditFixedList;
  m_ImmediatePost = true;
  m_FocusPopup = true;  // the drop-down grid takes the focus
  // Filter is the lookup filter: kept without a provider, applied on binding.
  connect(this, &TcxCustomEditProperties::Changed, this, [this] {
    // This runs on every Changed signal, so the macro is written only when it differs from the
    // filter.
    if (m_Filter != DatasetMacro()) SetDatasetMacro(m_Filter);
    // An empty filter is no filter at all.
    if (m_Filter.isEmpty()) removeLookupFilter();
    SyncPageLink();
  });
}

// Called after each change and whenever the control applies its settings, so it keeps a link whose
// class already matches, along with that link's own settings. Only another class name deletes the
// link and creates a new one.
void TKvExtRLookupComboBoxProperties::SyncPageLink() {
  const QString current = pageLink_ ? QString::fromLatin1(pageLink_->metaObject()->className()) : QString();
  if (current == m_LinkClassName) return;
  delete pageLink_;
  pageLink_ = nullptr;
  // A name that is not a registered page-link class gives no link.
  if (!m_LinkClassName.isEmpty()) pageLink_ = PageLinkClasses().CreateLink(m_LinkClassName, this);
}

// A source whose definition is cacheable is replaced by a copy from the provider factory; one that
// is not, or has no definition, is used directly. The source must not be null.
TKvCustomProvider* TKvExtRLookupComboBoxProperties::ListProviderFor(TKvCustomProvider* source) {
  TKvDataSet* definition = source->SchemaDataSet();
  if (definition && definition->Cacheable()) return ProviderFactory()->Copy(source);
  return source;
}

void TKvExtRLookupComboBoxProperties::Assign(const QObject* source) {
  TKvExtLookupComboBoxProperties::Assign(source);
  auto* src = qobject_cast<const TKvExtRLookupComboBoxProperties*>(source);
  if (!src || src == this) return;
  // The link has to match the class name before it can take over the source's settings. Each
  // object keeps its own link; only the contents are copied.
  SyncPageLink();
  if (pageLink_ && src->pageLink_) pageLink_->Assign(src->pageLink_);
}

// The order of the names is the order of the elements in a composite key. "ID; LINE;" gives "ID"
// and "LINE": the empty tail is skipped and blanks are trimmed.
QStringList TKvExtRLookupComboBoxProperties::KeyFields() const {
  QStringList out;
  for (const QString& s : m_KeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out.append(s.trimmed());
  return out;
}

// Needs a single key field. In the lsEditList style a key of whatever type counts as text; in the
// other styles the field type decides.
bool TKvExtRLookupComboBoxProperties::KeyIsText() const {
  const KvField* key = SingleKeyField();
  if (!key) return false;
  if (m_DropDownListStyle == KvEd::lsEditList) return true;
  switch (key->dataType()) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo: return true;
    default: return false;
  }
}

// The counterpart of IsPickMode: for a text key, lsEditList means pick mode and each other style
// shows the value as it is, so the two are never true together.
bool TKvExtRLookupComboBoxProperties::ShowsValueAsText() const {
  return m_DropDownListStyle != KvEd::lsEditList && KeyIsText();
}

bool TKvExtRLookupComboBoxProperties::ShowsFieldText(const KvField* field) const {
  return TKvExtLookupComboBoxProperties::ShowsFieldText(field) || (field && ShowsValueAsText());
}

bool TKvExtRLookupComboBoxProperties::IsPickMode() const {
  return m_DropDownListStyle == KvEd::lsEditList && KeyIsText();
}

TKvExtLookupComboBox::TKvExtLookupComboBox(QObject* owner)
    : TKvLookupComboBox(owner, new TKvExtLookupComboBoxProperties) {
  addButtons();
}

// Lets a derived class bring its own settings object, which must exist before addButtons connects
// to it and reads it.
TKvExtLookupComboBox::TKvExtLookupComboBox(QObject* owner, TKvLookupComboBoxProperties* properties)
    : TKvLookupComboBox(owner, properties) {
  addButtons();
}

void TKvExtLookupComboBox::addButtons() {
  if (auto* p = qobject_cast<TKvExtLookupComboBoxProperties*>(Properties()))
    connect(p, &TKvExtLookupComboBoxProperties::CloseDropDowns, this, [this] {
      if (DroppedDown()) CloseUp();
    });
  QLineEdit* line = ComboBox()->lineEdit();
  ellipsis_ = new QAction(ellipsisIcon(), QString(), this);
  ellipsis_->setObjectName(QStringLiteral("Button1"));
  clear_ = new QAction(clearIcon(), QString(), this);
  clear_->setObjectName(QStringLiteral("Button2"));
  line->addAction(ellipsis_, QLineEdit::TrailingPosition);
  line->addAction(clear_, QLineEdit::TrailingPosition);
  connect(ellipsis_, &QAction::triggered, this, [this] {
    // The handler runs first and for either settings class; the page link after it belongs to the
    // ExtR settings only.
    if (Properties()->OnButtonClick) Properties()->OnButtonClick(this, 1);
    auto* r = qobject_cast<TKvExtRLookupComboBoxProperties*>(Properties());
    if (!r || !r->PageLink()) return;
    // The page opens for the edited record's provider, else for the lookup's.
    QObject* source = nullptr;
    if (DataBinding() && DataBinding()->DataSet()) source = GetProviderByDataSet(DataBinding()->DataSet());
    if (!source) source = r->Provider();
    r->PageLink()->OpenPage(source, window());
  });
  // Clearing takes the same path as a choice in the grid, with null as the key.
  connect(clear_, &QAction::triggered, this, [this] { EditByUser(kvNull()); });
  // Sets the visibility of the new buttons. During construction this reaches the version of this
  // class, not an override further down.
  ApplyControlProperties();
}

void TKvExtLookupComboBox::ApplyControlProperties() {
  TKvLookupComboBox::ApplyControlProperties();
  // clear_ is created after ellipsis_, so testing it covers both.
  if (!clear_) return;  // the buttons come after the control
  if (auto* r = qobject_cast<TKvExtRLookupComboBoxProperties*>(Properties())) {
    // The multi-key lookup: button 1 is the page link, shown exactly with a link.
    r->SyncPageLink();
    ellipsis_->setVisible(r->PageLink() != nullptr);
    clear_->setVisible(false);
  } else {
    auto* p = static_cast<TKvExtLookupComboBoxProperties*>(Properties());
    ellipsis_->setVisible(true);
    clear_->setVisible(p->m_ShowClearButton);
  }
}

// Returns true when the request has been dealt with here, which includes the case where no grid
// opens.
bool TKvExtLookupComboBox::ShowDropDownWindow() {
  auto* p = static_cast<TKvExtLookupComboBoxProperties*>(Properties());
  TKvCustomProvider* provider = p->Provider();
  if (!provider) return false;  // nothing bound: the empty list
  if (!IsEditable()) {
    // A field that cannot be changed offers no choice.
    DropDownWindowClosed();
    return true;
  }
  // The grid is made at the first opening and reused, so its callbacks are set only once.
  if (!grid_) {
    grid_ = new TKvExtLookupGrid(this);
    grid_->OnAccept = [this](const QVariant& key) { EditByUser(key); };
    grid_->OnClosed = [this] { DropDownWindowClosed(); };
  }
  // Binding is repeated only when the provider is another one than last time.
  if (gridProvider_ != provider) {
    grid_->Bind(provider, p->DatasetName(), p->m_KeyFieldNames);
    gridProvider_ = provider;
  }
  if (!p->m_SearchFields.isEmpty()) grid_->EnsureSearchPanel(p->m_SearchFields, provider);
  // These settings may have changed since the last opening, so they are passed again each time,
  // before the grid pops up.
  grid_->SetEditable(p->m_FocusPopup);
  grid_->SetViewEditing(p->ViewEditing());
  grid_->View()->controller()->setGridMode(p->m_GridMode);
  grid_->Popup(EditValue(), p->m_DropDownRows, p->m_AutoHeight);
  return true;
}

void TKvExtLookupComboBox::HideDropDownWindow() {
  if (grid_ && grid_->isVisible()) grid_->CloseUp(false);
}

TKvDBExtLookupComboBox::TKvDBExtLookupComboBox(QObject* owner) : TKvExtLookupComboBox(owner) { InitDataBinding(); }

TKvExtRLookupComboBox::TKvExtRLookupComboBox(QObject* owner)
    : TKvExtLookupComboBox(owner, new TKvExtRLookupComboBoxProperties) {}

TKvDBExtRLookupComboBox::TKvDBExtRLookupComboBox(QObject* owner) : TKvExtRLookupComboBox(owner) {
  // The binding must exist before its record access can be replaced below.
  InitDataBinding();
  // The value is the key held in the record's key fields; the bound field
  // receives the row's text.
  DataBinding()->SetRecordAccess(
      [this](KvField*) {
        auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(Properties());
        return KvReadKeyFields(DataBinding()->DataSet(), p->KeyFields());
      },
      [this](KvField* field, const QVariant& key) {
        static_cast<TKvExtRLookupComboBoxProperties*>(Properties())->WriteChoice(field, key);
      });
}

namespace {

// Works in two stages: it pairs fields with values, then switches the record to editing and
// writes. A key of the wrong shape thus raises while the record is still untouched. With key
// fields A and B, the key [7, 3] writes A=7 and B=3, a null key clears both, and a plain 7 raises.
void writeLookupKeys(KvDataSet* record, const QStringList& keyFields, const QVariant& key) {
  const bool empty = !key.isValid() || kvIsNull(key);
  const bool array = key.metaType().id() == QMetaType::QVariantList;
  QVariantList values;
  QList<KvField*> fields;
  if (keyFields.size() == 1) {
    // One key field takes the key, or its first element.
    fields << record->fieldByName(keyFields.first());
    // An empty list gives null here, which clears the field.
    values << (empty ? kvNull() : array ? key.toList().value(0, kvNull()) : key);
  } else {
    // Several take one element each: the count is checked before anything is written.
    if (!empty && (!array || key.toList().size() < keyFields.size()))
      throw EKvException(QStringLiteral(
          "Nieprawidłowa ilość KeyFieldNames edytora i KeyFields w widoku. Skontaktuj się z administratorem."));
    // Elements beyond the number of key fields are ignored; CheckKeyCount is stricter and wants
    // the exact number.
    const QVariantList list = empty ? QVariantList() : key.toList();
    // A name the record lacks is skipped without shifting the rest: for A, X, B with X missing,
    // [1, 2, 3] writes A=1 and B=3.
    for (int i = 0; i < keyFields.size(); ++i)
      if (KvField* f = record->findField(keyFields[i])) {
        fields << f;
        values << (empty ? kvNull() : list[i]);
      }
  }
  const TDataSetState state = record->state();
  // edit() is called only when the record is not yet in a state that takes values, so a record
  // being inserted stays in insert.
  if (state != dsEdit && state != dsInsert && state != dsSetKey) record->edit();
  for (int i = 0; i < fields.size(); ++i) {
    // A read-only key field takes the choice: its flag is lifted for the write only.
    KvField* f = fields[i];
    const bool readOnly = f->readOnly();
    f->setReadOnly(false);
    try {
      if (!values[i].isValid() || kvIsNull(values[i])) f->clear();
      else f->setValue(values[i]);
    } catch (...) {
      // The flag is restored on failure too, before the error goes on. Fields written earlier in
      // the loop keep their new values.
      f->setReadOnly(readOnly);
      throw;
    }
    f->setReadOnly(readOnly);
  }
}

}  // namespace

// Does nothing without a record or key fields. An EKvException passes through unchanged, while
// another EKvError leaves as an EKvException with the same message, so callers can handle both as
// one type.
void KvWriteLookupKeys(KvDataSet* record, const QStringList& keyFields, const QVariant& key) {
  if (!record || keyFields.isEmpty()) return;
  try {
    writeLookupKeys(record, keyFields, key);
  } catch (const EKvException&) {
    throw;
  } catch (const EKvError& e) {
    throw EKvException(e.message());
  }
}

// A text key that is shown as it is needs no search in the lookup rows.
QString TKvExtRLookupComboBox::UnfocusedText(const QVariant& value) const {
  auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(Properties());
  if (p->ShowsValueAsText()) return kvVarToStr(value);
  return TKvExtLookupComboBox::UnfocusedText(value);
}

// The record already holds the chosen row's text in the bound field, so that text is shown without
// asking the lookup. ReadRecordValue serves only as the test whether the field is of this kind;
// the key it reads is dropped.
QString TKvDBExtRLookupComboBox::UnfocusedText(const QVariant& value) const {
  auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(Properties());
  const KvField* field = DataBinding()->Field();
  QVariant unused;
  if (field && p->ShowsValueAsText() && p->ReadRecordValue(field, unused)) return field->asString();
  return TKvExtRLookupComboBox::UnfocusedText(value);
}

// Applies to a plain data field that is not itself one of the key fields, compared without regard
// to case. The value is then the key from the record's key fields, not the field's content. On
// false, value is left as it was.
bool TKvExtRLookupComboBoxProperties::ReadRecordValue(const KvField* field, QVariant& value) const {
  const QStringList keys = KeyFields();
  if (!field || !field->dataSet() || field->fieldKind() != fkData || keys.isEmpty() ||
      keys.contains(field->fieldName(), Qt::CaseInsensitive))
    return false;
  value = KvReadKeyFields(field->dataSet(), keys);
  return true;
}

// The read only tests whether the field qualifies; if not, nothing is written and false is
// returned.
bool TKvExtRLookupComboBoxProperties::WriteRecordValue(KvField* field, const QVariant& value) const {
  QVariant unused;
  if (!ReadRecordValue(field, unused)) return false;
  WriteChoice(field, value);
  return true;
}

void TKvExtRLookupComboBoxProperties::WriteChoice(KvField* field, const QVariant& key) const {
  // The text first: a key of the wrong shape raises before anything is written.
  const QString text = GetDisplayText(key);
  // The keys go in before the text. Without key fields this call does nothing and only the text is
  // stored.
  KvWriteLookupKeys(field->dataSet(), KeyFields(), key);
  // An empty text clears the field instead of storing an empty string.
  if (text.isEmpty()) field->clear();
  else field->setAsString(text);
}

// A null key passes, so a value can be cleared, and without key field names nothing is checked.
// One name wants a plain value and refuses even a list of one element. Two names want a list of
// exactly two: [7, 3] passes, while 7 and [7, 3, 1] raise.
void TKvExtRLookupComboBoxProperties::CheckKeyCount(const QVariant& key) const {
  if (!key.isValid() || kvIsNull(key)) return;
  const int names = KeyFields().size();
  if (names == 0) return;
  const bool array = key.metaType().id() == QMetaType::QVariantList;
  if ((names == 1 && array) || (names > 1 && !array) || (array && key.toList().size() != names))
    throw EKvException(
        QStringLiteral("Nieprawidłowa ilość KeyFieldNames w widoku (KeyFieldNames widoku <> ListFieldName)"));
}

QString TKvExtRLookupComboBoxProperties::GetDisplayText(const QVariant& key) const {
  // Checking here makes WriteChoice fail on a wrong key before it touches the record.
  CheckKeyCount(key);
  return TKvExtLookupComboBoxProperties::GetDisplayText(key);
}
