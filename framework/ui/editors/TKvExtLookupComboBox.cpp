#include "framework/ui/editors/TKvExtLookupComboBox.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/editors/TKvExtLookupGrid.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditDataBinding.h"

TKvExtLookupComboBoxProperties::TKvExtLookupComboBoxProperties(QObject* owner) : TKvLookupComboBoxProperties(owner) {}

QString TKvExtLookupComboBoxProperties::ListFieldName() const {
  return m_ListFieldName.isEmpty() ? TKvLookupComboBoxProperties::ListFieldName() : m_ListFieldName;
}

TKvExtRLookupComboBoxProperties::TKvExtRLookupComboBoxProperties(QObject* owner)
    : TKvExtLookupComboBoxProperties(owner) {
  m_DropDownListStyle = KvEd::lsEditFixedList;
  m_ImmediatePost = true;
  // Filter is the lookup filter: kept without a provider, applied on binding.
  connect(this, &TcxCustomEditProperties::Changed, this, [this] {
    if (m_Filter != DatasetMacro()) SetDatasetMacro(m_Filter);
  });
}

QStringList TKvExtRLookupComboBoxProperties::KeyFields() const {
  QStringList out;
  for (const QString& s : m_KeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out.append(s.trimmed());
  return out;
}

TKvExtLookupComboBox::TKvExtLookupComboBox(QObject* owner)
    : TKvLookupComboBox(owner, new TKvExtLookupComboBoxProperties) {}

TKvExtLookupComboBox::TKvExtLookupComboBox(QObject* owner, TKvLookupComboBoxProperties* properties)
    : TKvLookupComboBox(owner, properties) {}

bool TKvExtLookupComboBox::ShowDropDownWindow() {
  auto* p = static_cast<TKvExtLookupComboBoxProperties*>(Properties());
  TKvCustomProvider* provider = p->Provider();
  if (!provider) return false;  // nothing bound: the empty list
  if (!grid_) {
    grid_ = new TKvExtLookupGrid(this);
    grid_->OnAccept = [this](const QVariant& key) { EditByUser(key); };
    grid_->OnClosed = [this] { DropDownWindowClosed(); };
  }
  if (gridProvider_ != provider) {
    grid_->Bind(provider, p->DatasetName(), p->m_KeyFieldNames);
    gridProvider_ = provider;
  }
  if (!p->m_SearchFields.isEmpty()) grid_->EnsureSearchPanel(p->m_SearchFields, provider);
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
  InitDataBinding();
  // The value is the key held in the record's key fields; the bound field
  // receives the row's text.
  DataBinding()->SetRecordAccess(
      [this](KvField*) {
        auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(Properties());
        return KvReadKeyFields(DataBinding()->DataSet(), p->KeyFields());
      },
      [this](KvField* field, const QVariant& key) {
        auto* p = static_cast<TKvExtRLookupComboBoxProperties*>(Properties());
        KvWriteLookupKeys(DataBinding()->DataSet(), p->KeyFields(), key);
        const QString text = p->GetDisplayText(key);
        if (text.isEmpty()) field->clear();
        else field->setAsString(text);
      });
}

void KvWriteLookupKeys(KvDataSet* record, const QStringList& keyFields, const QVariant& key) {
  try {
    KvWriteKeyFields(record, keyFields, key);
  } catch (const EKvException&) {
    throw;
  } catch (const EKvError& e) {
    throw EKvException(e.message());
  }
}
