/*
 * Binds a lookup editor's list to a provider obtained from the provider factory and keeps the two
 * in step. The settings object turns a data source name into a provider, puts its own named filter
 * on it and hands the provider's data source to the list. The editors pass the opening of the list
 * and the clear key on to those settings. Filter changes and external refreshes invalidate the
 * lookup index, so values are not looked up against earlier rows. The data-bound editor fills
 * settings that name no source from its lookup field just before it shows a value.
 */
#include "framework/ui/editors/TKvLookupComboBox.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QHash>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

// The field a grid view edits: its focused column's.
QString focusedColumnField(QObject* host) {
  auto* view = qobject_cast<KvGridTableView*>(host);
  return view ? view->focusedFieldName() : QString();
}

// A function-local static is built on first use, so hosts can register during static
// initialisation of other units. Hosts are found by exact class name, so a class derived from a
// registered one needs an entry of its own.
QHash<QString, TKvLookupComboBoxProperties::FieldNameOfHost>& hosts() {
  static QHash<QString, TKvLookupComboBoxProperties::FieldNameOfHost> h = {
      {QStringLiteral("TKvGridDBTableView"), focusedColumnField}};
  return h;
}

const QString kLookupFilter = QStringLiteral("LOOKUPFILTER");

}  // namespace

// A second registration under the same class name replaces the first, the built-in grid entry
// included.
void TKvLookupComboBoxProperties::RegisterHost(const QString& className, FieldNameOfHost fieldName) {
  hosts().insert(className, std::move(fieldName));
}

// The clear key is stored as modifier bits and key code in one int, the form eventFilter builds
// from a key event.
TKvLookupComboBoxProperties::TKvLookupComboBoxProperties(QObject* owner)
    : TcxLookupComboBoxProperties(owner), clearKey_(int(Qt::CTRL | Qt::Key_Delete)) {
  ListColumns()->Clear();
}

TKvLookupComboBoxProperties::~TKvLookupComboBoxProperties() {
  // provider_ is a QPointer and becomes null by itself when the provider is deleted, so the name
  // is tested as well.
  if (!dataset_.isEmpty() || provider_) ProviderFactory()->UnRegisterObserver(this);
}

// Setting the current name again returns at once and makes no second clone. Any other name first
// ends the old registration, then binds in the order filter, list source, DatasetBound.
void TKvLookupComboBoxProperties::SetDatasetName(const QString& name) {
  if (name == dataset_) return;
  if (!dataset_.isEmpty()) ProviderFactory()->UnRegisterObserver(this);
  dataset_ = name;
  if (name.isEmpty()) {
    SetProvider(nullptr);
    ProviderFactory()->UnRegisterObserver(this);
    return;
  }
  // The old provider and list source go before the new ones are requested, so a failure below
  // leaves an empty list and not the previous source's rows.
  provider_ = nullptr;
  SetListSource(nullptr);
  // The factory has told the user when the data source is unknown.
  TKvCustomProvider* source = ProviderFactory()->CreateProvider(name, QString(), QString(), nullptr, true);
  if (!source) return;
  TKvCustomProvider* list = ListProviderFor(source);
  if (!list)
    throw EKvException(QStringLiteral("TKvLookupComboBoxProperties.SetDataset; brak modelu; %1").arg(name));
  provider_ = list;
  list->AddObserver(this);
  // A macro set while no provider was bound takes effect here, before the list receives the data
  // source.
  if (!macro_.isEmpty()) applyLookupFilter();
  SetListSource(list->DataSource());
  DatasetBound();
}

// The lookup filter is written onto the provider returned here; returning the source itself would
// narrow the rows of its other users.
TKvCustomProvider* TKvLookupComboBoxProperties::ListProviderFor(TKvCustomProvider* source) {
  return ProviderFactory()->Copy(source);
}

// Answers false for the two properties that Assign copies field by field. Written through its
// setter, DatasetName would create another clone.
bool TKvLookupComboBoxProperties::AssignsProperty(const char* name) const {
  return qstrcmp(name, "DatasetName") != 0 && qstrcmp(name, "DatasetMacro") != 0;
}

// A source of another class gets only the base class copy. The fields are written directly, not
// through the setters, so no provider is created and the filter already on the shared one stays
// untouched.
void TKvLookupComboBoxProperties::Assign(const QObject* source) {
  TcxLookupComboBoxProperties::Assign(source);
  auto* src = qobject_cast<const TKvLookupComboBoxProperties*>(source);
  if (!src || src == this) return;
  if (!dataset_.isEmpty() && provider_) ProviderFactory()->UnRegisterObserver(this);
  dataset_ = src->dataset_;
  macro_ = src->macro_;
  provider_ = src->provider_;
  SetListSource(src->ListSource());
}

// The dataset name is left alone, so after Unlink the name remains while the list has no source.
void TKvLookupComboBoxProperties::SetProvider(TKvCustomProvider* provider) {
  if (provider == provider_) return;
  if (provider_) ProviderFactory()->UnRegisterObserver(this);
  provider_ = provider;
  SetListSource(provider ? provider->DataSource() : nullptr);
}

// Without a provider the value is only stored, and SetDatasetName applies it later. An empty value
// blanks the text of an existing filter but keeps the filter itself.
void TKvLookupComboBoxProperties::SetDatasetMacro(const QString& value) {
  if (value == macro_) return;
  macro_ = value;
  applyLookupFilter();
}

void TKvLookupComboBoxProperties::applyLookupFilter() {
  if (!provider_) return;
  // Looking the filter up by name first means repeated macro changes rewrite one filter instead of
  // adding more.
  TKvDBProviderFilter* filter = provider_->Filters()->FindByName(kLookupFilter);
  if (!filter) {
    filter = provider_->Filters()->Add();
    filter->SetName(kLookupFilter);
  }
  // A changed text makes the provider filter again.
  filter->SetFilter(macro_);
  LookupIndex().Invalidate();
}

void TKvLookupComboBoxProperties::removeLookupFilter() {
  if (!provider_) return;
  TKvDBProviderFilter* filter = provider_->Filters()->FindByName(kLookupFilter);
  if (!filter) return;
  // The text is emptied before the filter is deleted, because a changed text is what makes the
  // provider filter again.
  filter->SetFilter(QString());
  provider_->Filters()->Delete(filter->Index());
  LookupIndex().Invalidate();
}

// Switching this on turns both incremental modes off; switching it off does not turn them back on.
void TKvLookupComboBoxProperties::SetSearchInAllFields(bool value) {
  if (value == searchInAllFields_) return;
  searchInAllFields_ = value;
  if (value) {
    setProperty("IncrementalFiltering", false);
    setProperty("IncrementalSearch", false);
  }
}

void TKvLookupComboBoxProperties::RefreshExternalData() {
  // The index goes first, so whoever handles Changed no longer looks values up in the old one.
  LookupIndex().Invalidate();
  emit Changed();
}

void TKvLookupComboBoxProperties::InitPopup(TcxCustomEdit* editor) {
  BeginUpdate();
  // The update lock must be released even when Refresh throws, or the settings would stay locked.
  try {
    if (provider_ && RefreshesOnPopup() && CanModify()) provider_->Refresh();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  if (!editor) return;
  // The nearest window part that owns a script.
  IKvScriptingProvider* script = nullptr;
  // A scripted object that yields no scripting provider does not end the walk; the search goes on
  // to its parents.
  for (QObject* o = editor->parent(); o && !script; o = o->parent())
    if (qobject_cast<IKvScriptedObject*>(o)) script = KvScriptingProviderOf(o);
  if (!script) return;
  QString field;
  // An in-place editor learns its field from its host, a standalone one from its data binding. An
  // unregistered host class is reported to the user and leaves the field empty, so no hook runs.
  if (QObject* host = editor->InplaceOwner()) {
    const QString cls = QString::fromLatin1(host->metaObject()->className());
    if (cls == QLatin1String("TcxDBFilterControl")) {
      // a filter condition edits no field
    } else if (hosts().contains(cls)) {
      field = hosts().value(cls)(host);
    } else {
      KvUiService::instance().showInfo(QStringLiteral("Dodać obsługę ") + cls);
    }
  } else if (editor->DataBinding()) {
    field = editor->DataBinding()->DataField();
  }
  if (field.isEmpty() || !CanModify()) return;
  // For a field named CITY the script function is CITY_OnInitPopup. Its one argument is the
  // editor's address as a 64-bit integer.
  script->CallFunction(field + QStringLiteral("_OnInitPopup"),
                       QVariantList{QVariant::fromValue(qint64(reinterpret_cast<qintptr>(editor)))});
}

// ---- editors ------------------------------------------------------------------------

TKvLookupComboBox::TKvLookupComboBox(QObject* owner) : TKvLookupComboBox(owner, new TKvLookupComboBoxProperties) {}

TKvLookupComboBox::TKvLookupComboBox(QObject* owner, TKvLookupComboBoxProperties* properties)
    : TcxCustomLookupComboBox(owner) {
  Init(properties);
  // The inner line edit receives the typed keys while it has the focus, so the clear key has to be
  // caught there.
  ComboBox()->lineEdit()->installEventFilter(this);
}

// The cast is unchecked and relies on the constructor having passed this settings class to Init.
TKvLookupComboBoxProperties* TKvLookupComboBox::ActiveProperties() const {
  return static_cast<TKvLookupComboBoxProperties*>(Properties());
}

// The settings refresh the rows and run the script hook first, so the base class opens the list on
// the result.
void TKvLookupComboBox::InitPopup() {
  ActiveProperties()->InitPopup(this);
  TcxCustomLookupComboBox::InitPopup();
}

bool TKvLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Modifiers must match exactly: with the default key, Ctrl+Del clears the value while
    // Ctrl+Shift+Del passes through to the base class.
    if (int(key->modifiers() | key->key()) == ActiveProperties()->ClearKey()) {
      // The clear key empties the value; Ctrl+C stays the copy key.
      EditByUser(kvNull());
      return true;
    }
  }
  return TcxCustomLookupComboBox::eventFilter(watched, event);
}

void TKvLookupComboBox::keyPressEvent(QKeyEvent* event) { TcxCustomLookupComboBox::keyPressEvent(event); }

TKvDBLookupComboBox::TKvDBLookupComboBox(QObject* owner) : TKvLookupComboBox(owner) { InitDataBinding(); }

// The lookup field is followed at each display, since the binding may have no field yet when the
// editor is constructed. Once a source is bound the call returns early.
void TKvDBLookupComboBox::ShowValue(const QVariant& value) {
  followLookupField();
  TKvLookupComboBox::ShowValue(value);
}

void TKvDBLookupComboBox::followLookupField() {
  TKvLookupComboBoxProperties* p = ActiveProperties();
  KvField* field = DataBinding()->Field();
  // A data source or provider that is already set takes precedence over the field's lookup
  // definition.
  if (!field || field->fieldKind() != fkLookup || !p->DatasetName().isEmpty() || p->Provider()) return;
  TKvCustomProvider* source = ProviderFactory()->FindByDataSet(field->lookupDataSet());
  if (!source) return;
  p->BeginUpdate();
  try {
    // Key and list fields are filled only where the settings leave them empty, and before the name
    // is set, so the list is bound with them in place.
    if (p->m_KeyFieldNames.isEmpty()) p->setProperty("KeyFieldNames", field->lookupKeyFields());
    if (p->ListColumns()->Count() == 0 && p->m_ListFieldNames.isEmpty())
      p->setProperty("ListFieldNames", field->lookupResultField());
    p->SetDatasetName(source->DataSetName());
  } catch (...) {
    p->EndUpdate();
    throw;
  }
  p->EndUpdate();
}

void TKvFilterLookupComboBoxHelper::InitializeProperties(TcxLookupComboBoxProperties* properties) {
  if (!properties) return;
  properties->BeginUpdate();
  properties->setProperty("DropDownAutoSize", true);
  properties->setProperty("DropDownListStyle", QVariant::fromValue(KvEd::lsFixedList));
  properties->setProperty("DropDownSizeable", true);
  properties->setProperty("IncrementalFiltering", true);
  properties->EndUpdate();
}

// Without an editor the result is a null value and an empty text.
void TKvFilterLookupComboBoxHelper::GetFilterValue(TcxCustomEdit* editor, QVariant* value, QString* text) {
  *value = editor ? editor->EditValue() : kvNull();
  *text = editor ? editor->Properties()->GetDisplayText(*value) : QString();
}
