/*
 * Builds the filter panel, fills its criteria editor from the data source's definition and passes
 * the resulting condition to the page's provider. Compose creates the controls and ends with Link,
 * which loads the filterable fields; until then FilterControl() is null and the commands that need
 * it return without effect. OK, clearing and loading with doFilter all go through
 * ApplyFilterToProviders, which records the provider and the text it holds. WithdrawFilter relies
 * on that pair when the view is destroyed. Saving and organising queries also need a root element
 * that implements IKvOWL.
 */
#include "framework/ui/views/filter/TKvUIFilterView.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/KvDataSetParts.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/TKvQuery.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/views/filter/KvSavedQueries.h"
#include "framework/ui/views/filter/TKvDBFilterControl.h"
#include "framework/ui/views/filter/TKvFilterLayoutGroup.h"
#include "framework/ui/views/filter/TKvFilterOrganizeQueryForm.h"
#include "framework/ui/views/filter/TKvFilterSaveQueryForm.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/filter/KvFilterSql.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QMetaProperty>
#include <QtGui/QAction>

namespace {

// Takes an exception_ptr so that a catch (...) block can report an exception of whatever type in a
// dialog.
void showError(std::exception_ptr e) {
  KvUiService::instance().messageDialog(kvErrorMessage(e), mtError, kvButtons({mbOK}), mbOK);
}

}  // namespace

TKvUIFilterView::TKvUIFilterView(QObject* owner) : TKvUICustomView(owner) {
  KvElementReadScope quiet(this);
  // The base version is called by name, so only the flag is set; there is no layout item to hide
  // yet.
  TKvUIElement::SetVisible(false);
}

TKvUIFilterView::~TKvUIFilterView() {
  // An exception leaving a destructor would terminate the program, so a failing rebuild has to be
  // stopped here.
  try {
    WithdrawFilter();
  } catch (...) {
    // the page closes whatever the data source says
  }
}

void TKvUIFilterView::WithdrawFilter() {
  // The tracked pointer is null once the provider has been deleted. It is copied and then cleared,
  // so a second call finds nothing to withdraw.
  TKvCustomProvider* provider = filteredProvider_.data();
  filteredProvider_.clear();
  if (!provider || provider->IsDestroying() || appliedFilter_.isEmpty()) return;
  // Another page's filter applied since stays.
  if (provider->FilterMacroText() != appliedFilter_) return;
  // A provider of this page alone goes with the page.
  TKvDataSet* def = provider->SchemaDataSet();
  if (!def || !def->Cacheable() || ProviderFactory()->IsPageOwned(provider)) return;
  // The text is emptied before Rebuild so that the query is built again without this view's
  // condition.
  provider->SetFilterMacroText(QString());
  appliedFilter_.clear();
  provider->Rebuild();
}

namespace {

// Whether a filter view under the element filters the data source.
bool filtered(const TKvUIElement* e, const QString& dataSet) {
  // The element itself is tested before its children, depth first, and the search stops at the
  // first match. Data source names are compared without regard to case.
  if (auto* view = qobject_cast<const TKvUIFilterView*>(e))
    if (view->Dataset().compare(dataSet, Qt::CaseInsensitive) == 0) return true;
  if (auto* container = qobject_cast<const TKvUIContainer*>(e))
    for (int i = 0; i < container->Count(); ++i)
      if (filtered(container->GetChild(i), dataSet)) return true;
  return false;
}

}  // namespace

bool TKvUIFilterView::NeedsPageOwnedProvider(const TKvUIElement* root, const QString& dataSet) {
  if (!root) return false;
  // The data source, then its master, its master's master...; a chain that
  // comes round again ends.
  QStringList seen;
  // For C with master B and master A, the names C, B and A are tested in turn. If A named C as its
  // master, C would already be in seen and the loop would end. A name without a definition yields
  // an empty master and ends it too.
  for (QString name = dataSet; !name.isEmpty() && !seen.contains(name, Qt::CaseInsensitive);) {
    if (filtered(root, name)) return true;
    seen << name;
    const TKvDataSet* def = SchemaInstance()->GetDatasetByName(name);
    name = def ? def->MasterDetailsOptions()->MasterDataSet() : QString();
  }
  return false;
}

TKvUIContainerValidatorClass TKvUIFilterView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIFilterViewValidator>();
}

bool TKvUIFilterViewValidator::ValidateItem(TKvUIContainer*, TKvUIElement* item) {
  // A null item is refused as well.
  return item && qobject_cast<TKvUIBRItem*>(item) != nullptr;
}

bool TKvUIFilterView::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Visible") == 0) return IsVisibleStored();
  return TKvUICustomView::IsStored(property);
}

void TKvUIFilterView::SetVisible(bool value) {
  TKvUIElement::SetVisible(value);
  // Before Compose there is no layout item, so only the flag changes; Compose later passes it to
  // the new group.
  if (KvLayoutItem* item = LayoutItem()) item->setVisible(value);
}

TKvFilterLayoutGroup* TKvUIFilterView::FilterGroup() const { return qobject_cast<TKvFilterLayoutGroup*>(LayoutItem()); }

TKvDBFilterControl* TKvUIFilterView::FilterControl() const {
  // The layout item is held by a tracked pointer, so this gives null both before Compose and after
  // the layout has deleted the item. Callers have to check.
  return filterControlLayoutItem_ ? qobject_cast<TKvDBFilterControl*>(filterControlLayoutItem_->widget()) : nullptr;
}

QObject* TKvUIFilterView::Compose(QObject* owner) {
  // Checked before the owner, so a view without a data source raises even where no group could be
  // built.
  if (Dataset().isEmpty()) RaiseKvError(QStringLiteral("Niezdefiniowana właściwość Dataset dla widoku [%s]"), {Name()});
  auto* parentGroup = qobject_cast<KvLayoutGroup*>(owner);
  // Null is also what a successful Compose returns, so the result does not tell whether the panel
  // was built.
  if (!parentGroup) return nullptr;
  BeforeCompose(owner);

  auto* group = new TKvFilterLayoutGroup;
  group->setName(Name());
  parentGroup->addItem(group);
  SetLayoutItem(group);
  group->setLocked(true);
  group->setCaption(QStringLiteral("Filtr zaawansowany"));
  group->setCaptionVisible(true);
  group->setShowBorder(true);
  group->setShowExpandButton(true);
  group->setExpanded(false, false);
  group->setHidden(false);
  group->setVisible(Visible());

  auto* control = new TKvDBFilterControl(parentGroup->control());
  control->setObjectName(Name() + QStringLiteral("_FilterControl"));
  filterControlLayoutItem_ = group->addControl(control);
  filterControlLayoutItem_->setAlignHorz(KvAlignHorz::Client);
  filterControlLayoutItem_->setCaptionVisible(false);

  // The buttons; OK and save run through actions of the page form.
  QObject* form = PageForm();
  // The actions belong to the form and not to the view, hence the tracked pointers to them. On a
  // form that is no IKvPage they stay null and the buttons call the handlers directly.
  if (qobject_cast<IKvPage*>(form)) {
    okAction_ = new QAction(QStringLiteral("OK"), form);
    okAction_->setObjectName(Name() + QStringLiteral("_actOK"));
    connect(okAction_, &QAction::triggered, this, [this] { ApplyFilterToProviders(); });
    saveAction_ = new QAction(QStringLiteral("Zapisz zapytanie..."), form);
    saveAction_->setObjectName(Name() + QStringLiteral("_actSaveQuery"));
    connect(saveAction_, &QAction::triggered, this, [this] { SaveQuery(); });
  }
  KvLayoutGroup* row = group->addGroup(QString(), KvLayoutDirection::Horizontal);
  row->setLocked(true);
  row->setShowBorder(false);
  row->setCaptionVisible(false);
  auto addButton = [&](const QString& caption, QAction* action, auto onClick) {
    auto* b = new KvButton(parentGroup->control());
    // Either the action or the click handler is wired, not both; otherwise one click would run the
    // command twice.
    if (action) b->setAction(action);
    else connect(b, &KvButton::clicked, this, onClick);
    b->setText(caption);
    KvLayoutControlItem* item = row->addControl(b);
    item->setAlignHorz(KvAlignHorz::Left);
    item->setCaptionVisible(false);
    return b;
  };
  addButton(QStringLiteral("OK"), okAction_.data(), [this] { ApplyFilterToProviders(); })->setObjectName(Name() + QStringLiteral("_btnOK"));
  addButton(QStringLiteral("Wyczyść"), nullptr, [this] { ClearFilter(); })->setObjectName(Name() + QStringLiteral("_btnClear"));
  addButton(QStringLiteral("Zapisz zapytanie..."), saveAction_.data(), [this] { SaveQuery(); })
      ->setObjectName(Name() + QStringLiteral("_btnSave"));
  addButton(QStringLiteral("Organizuj..."), nullptr, [this] { OrganizeQueries(); })
      ->setObjectName(Name() + QStringLiteral("_btnOrganize"));

  ApplyToLayoutItem();
  ComposeChildren(owner);
  AfterCompose(owner);
  // Comes last because Link looks up the control through the layout item created above.
  Link();
  return nullptr;
}

// Can run repeatedly: criteria and items are cleared before the fields are added again, so nothing
// doubles, but criteria entered so far are lost. Without a provider or a definition the editor
// stays empty.
void TKvUIFilterView::Link() {
  TKvDBFilterControl* control = FilterControl();
  LinkProvider();
  if (!control) return;
  TKvCustomProvider* provider = CurrentProvider();
  control->SetDataSet(provider ? provider->DataSet() : nullptr);
  control->Clear();
  control->ClearItems();
  TKvDataSet* def = provider ? provider->SchemaDataSet() : nullptr;
  if (!def) return;
  TKvFilterViewFields* fields = static_cast<TKvFilterViewFields*>(Fields());
  for (int i = 0; i < fields->Count(); ++i) {
    TKvFilterViewField* vf = fields->Items(i);
    TKvField* f = qobject_cast<TKvField*>(def->Fields()->FindByName(vf->FieldName()));
    // A view field that the definition does not contain is skipped and cannot be filtered on.
    if (!f) continue;
    KvFilterItem item;
    // The caption is for the user, the field name for the condition. A field NAME with label
    // "Nazwa" and origin "T.NAME" is shown as "Nazwa" and filtered as "T.NAME"; with label and
    // origin empty, NAME serves for both.
    item.caption = f->DisplayLabel().isEmpty() ? f->Name() : f->DisplayLabel();
    item.fieldName = f->Origin().isEmpty() ? f->Name() : f->Origin();
    item.type = f->DataType();
    // The editor class and its XML are taken together or not at all, and only if the view field
    // allows it.
    if (!f->EditorPropertiesClassName().isEmpty() && vf->UseEditPropertiesFromField()) {
      item.propertiesClassName = f->EditorPropertiesClassName();
      item.editPropertiesXML = f->EditPropertiesXML();
    }
    control->AddItem(item);
  }
}

void TKvUIFilterView::ApplyFilterToProviders() {
  auto* page = qobject_cast<IKvPage*>(PageForm());
  TKvDBFilterControl* control = FilterControl();
  if (!page || !control) return;
  QString condition;
  try {
    // The condition is generated in its own try block before any provider is touched, so a refusal
    // leaves the filter applied earlier in force.
    condition = KvFilterSql::condition(control->Criteria().criteria(), control->Allowlist());
  } catch (...) {
    showError(std::current_exception());
    return;
  }
  try {
    auto* provider = qobject_cast<TKvCustomProvider*>(page->GetProviderByDatasetName(Dataset(), QString(), false));
    // The filter is set only on a provider that really serves this data source; the rebuild below
    // runs even when none matches.
    if (provider && provider->DataSetName().compare(Dataset(), Qt::CaseInsensitive) == 0) {
      TKvDataSet* def = provider->SchemaDataSet();
      // A definition without the macro has no place for the condition, so the provider gets empty
      // text. The warning appears only for a non-empty condition, which keeps clearing the filter
      // silent.
      const bool takesFilter = def && def->Macros()->FindByName(QString::fromLatin1(kKvFilterMacroName));
      provider->SetFilterMacroText(takesFilter ? condition : QString());
      filteredProvider_ = provider;
      // Read back from the provider instead of copied from condition, because WithdrawFilter later
      // compares it with what the provider holds.
      appliedFilter_ = provider->FilterMacroText();
      if (!takesFilter && !condition.isEmpty())
        KvUiService::instance().messageDialog(
            QStringLiteral("Źródło danych [%1] nie obsługuje filtrowania zaawansowanego").arg(Dataset()), mtWarning,
            kvButtons({mbOK}), mbOK);
    }
    page->RebuildProviders();
  } catch (...) {
    showError(std::current_exception());
  }
}

void TKvUIFilterView::ClearFilter() {
  if (TKvDBFilterControl* control = FilterControl()) control->Clear();
  ApplyFilterToProviders();
}

void TKvUIFilterView::LoadFromBuffer(const QByteArray& buffer, bool doFilter) {
  TKvDBFilterControl* control = FilterControl();
  if (!control) return;
  control->LoadFromBytes(buffer);
  // Without doFilter only the editor changes; the providers keep their previous condition until OK
  // is pressed.
  if (doFilter) ApplyFilterToProviders();
}

void TKvUIFilterView::SaveQuery() {
  TKvDBFilterControl* control = FilterControl();
  if (!control) return;
  // Criteria and text are taken before the dialog opens, so the query saved is the one that passed
  // the empty check.
  const TKvFilterControlCriteria criteria = control->Criteria();
  const QString text = criteria.filterText();
  if (text.isEmpty()) {
    KvUiService::instance().messageDialog(QStringLiteral("Pusty filtr!"), mtInformation, kvButtons({mbOK}), mbOK);
    return;
  }
  if (!qobject_cast<IKvPage*>(PageForm())) return;
  TKvUIElement* root = FindRootElement(this);
  auto* owl = dynamic_cast<IKvOWL*>(root);
  if (!owl) return;
  try {
    TKvFilterSaveQueryForm form(control->window());
    if (form.showModal() == mrOk) {
      TKvCustomProvider* provider = CurrentProvider();
      // The root element's name groups the saved queries of one work list. The provider's query
      // name is stored with them, or an empty one when there is no provider.
      KvSavedQueries::save(root->Name(), form.QueryName(), criteria.saveToBytes(), text,
                           provider ? provider->QueryName() : QString());
    }
  } catch (...) {
    showError(std::current_exception());
  }
  // Runs after a save, a cancelled dialog and a reported failure alike.
  owl->LoadQueries();
}

void TKvUIFilterView::OrganizeQueries() {
  if (!qobject_cast<IKvPage*>(PageForm())) return;
  auto* owl = dynamic_cast<IKvOWL*>(FindRootElement(this));
  if (!owl) return;
  TKvDBFilterControl* control = FilterControl();
  // The dialog works on the work list's own entries, so the reload waits until it has closed, and
  // happens only after OK. Without a filter control the dialog simply has no parent window.
  TKvFilterOrganizeQueryForm form(control ? control->window() : nullptr, owl->GetStatements());
  if (form.showModal() == mrOk) owl->LoadQueries();
}
