/*
 * Applies the rules behind a table grid column's settings: which switch turns another off, which
 * data types lose sorting and filtering, and how the column stays tied to its content style. The
 * style is held by name and looked up when needed; the column is its listener, so renames and
 * destruction come back through ItemRenamed and ItemDestroyed. Assign copies through the setters,
 * so their checks apply to copies too.
 */
#include "framework/ui/views/TKvGridViewField.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "framework/ui/views/KvViewDesign.h"
#include "platform/base/KvUiService.h"

// ---- summary ----------------------------------------------------------------

TKvGridColumnSummary::TKvGridColumnSummary(TKvGridViewField* field) : TPersistent(field), field_(field) {}

void TKvGridColumnSummary::changed() {
  if (field_) field_->ReportChange();
}

void TKvGridColumnSummary::Assign(const QObject* source) {
  // Any other source type is left to TPersistent. The owning column is not copied, so each summary
  // keeps reporting to its own.
  auto* src = qobject_cast<const TKvGridColumnSummary*>(source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  SetFooterFormat(src->FooterFormat());
  SetFooterKind(src->FooterKind());
  SetGroupFooterFormat(src->GroupFooterFormat());
  SetGroupFooterKind(src->GroupFooterKind());
  SetGroupFormat(src->GroupFormat());
  SetGroupKind(src->GroupKind());
  SetSortByGroupFooterSummary(src->SortByGroupFooterSummary());
  SetSortByGroupSummary(src->SortByGroupSummary());
}

// ---- the column -------------------------------------------------------------

TKvGridViewField::TKvGridViewField() : summary_(new TKvGridColumnSummary(this)) {}

TKvGridViewField::~TKvGridViewField() {
  // Goes first because it finds the style through contentStyleName_, and the style must not keep a
  // listener that is gone.
  Detach();
  delete summary_;
}

void TKvGridViewField::SetAutoEdit(bool value) {
  setReporting(autoEdit_, value);
  // Runs even when autoEdit_ was already true. The rule is one-way: SetIncSearch does not touch
  // autoEdit_.
  if (value) SetIncSearch(false);
}

void TKvGridViewField::SetPreview(bool value) {
  if (value == preview_) return;
  // Only turning it on needs the scan, and the throw comes before preview_ changes, so a refused
  // column stays as it was. A column outside a collection has nothing to be compared with.
  if (value) {
    if (TCollection* c = Collection()) {
      for (TCollectionItem* item : c->ItemList()) {
        auto* other = qobject_cast<TKvGridViewField*>(item);
        if (other && other != this && other->Preview())
          throw EKvException(QStringLiteral(
              "System nie może zdefiniować dwóch kolumn w jednym widoku z ustawionym property Preview na True"));
      }
    }
  }
  preview_ = value;
  FieldChanged();
}

void TKvGridViewField::SetReadOnly(bool value) {
  TKvCustomViewField::SetReadOnly(value);
  // Not while a stored page is read: its own Focusing stands.
  if (!value && KvViewDesign::DesigningNotLoading(View())) SetFocusing(true);
}

TKvStyle* TKvGridViewField::findStyle(const QString& name) {
  if (name.isEmpty()) return nullptr;
  return qobject_cast<TKvStyle*>(StyleManager()->Styles()->FindByName(name));
}

void TKvGridViewField::SetContentStyleName(const QString& value) {
  if (value == contentStyleName_) return;
  // Looked up before any listener changes: with style A set and an unknown B asked for, the column
  // keeps A and stays A's listener.
  TKvStyle* next = findStyle(value);
  if (!value.isEmpty() && !next) {
    KvUiService::instance().messageDialog(
        QStringLiteral("nie znaleziono stylu [FieldName %1 : StyleName %2]").arg(FieldName(), value), mtWarning,
        kvButtons({mbOK}), mbOK);
    return;
  }
  if (TKvStyle* old = findStyle(contentStyleName_)) old->RemoveListener(this);
  if (next) next->AddListener(this);
  contentStyleName_ = value;
  FieldChanged();
}

void TKvGridViewField::Setup(TKvField* field, bool importReadOnly) {
  TKvCustomViewField::Setup(field, importReadOnly);
  if (!field) return;
  SetVisibleForCustomization(field->Visible());
  const KvDef::TFieldType type = field->DataType();
  const bool unsortable = type == KvDef::ftBlob || type == KvDef::ftMemo || type == KvDef::ftFmtMemo ||
                          type == KvDef::ftWideMemo || field->FieldKind() == KvDb::fkLookup;
  // Only switches off: a lookup column that could sort and filter before leaves with all four
  // false, while other columns keep what they have.
  if (unsortable) {
    SetFiltering(false);
    SetGrouping(false);
    SetIncSearch(false);
    SetSorting(false);
  }
}

void TKvGridViewField::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvGridViewField*>(source)) {
    TCollection* c = Collection();
    if (c) c->BeginUpdate();
    try {
      // SetAutoEdit must precede SetIncSearch: with both true in the source, the reverse order
      // would clear the copied IncSearch.
      SetAutoEdit(src->AutoEdit());
      SetCellMerging(src->CellMerging());
      SetFiltering(src->Filtering());
      SetFilteringFilteredItemsList(src->FilteringFilteredItemsList());
      SetFilteringWithFindPanel(src->FilteringWithFindPanel());
      SetFocusing(src->Focusing());
      SetGrouping(src->Grouping());
      SetIncSearch(src->IncSearch());
      SetMassChanging(src->MassChanging());
      SetMinWidth(src->MinWidth());
      SetMoving(src->Moving());
      SetPreview(src->Preview());
      SetShowEditButtons(src->ShowEditButtons());
      SetSorting(src->Sorting());
      SetSortOrder(src->SortOrder());
      SetSortByDisplayText(src->SortByDisplayText());
      summary_->Assign(src->Summary());
      SetVisibleForCustomization(src->VisibleForCustomization());
      SetVisibleForExpressionEditor(src->VisibleForExpressionEditor());
      SetWidth(src->Width());
      SetContentStyleName(src->ContentStyleName());
    } catch (...) {
      if (c) c->EndUpdate();
      throw;
    }
    if (c) c->EndUpdate();
  }
  TKvCustomViewField::Assign(source);
}

void TKvGridViewField::Detach() {
  if (KvViewDesign::SchemaDestroying() || contentStyleName_.isEmpty()) return;
  if (TKvStyle* style = findStyle(contentStyleName_)) style->RemoveListener(this);
}

// A style in use may be deleted; the name is cleared later, in ItemDestroyed.
void TKvGridViewField::ItemDeleting(TKvCollectionItem*) {}

void TKvGridViewField::ItemRenamed(TKvCollectionItem* item, const QString& oldName) {
  // The item already carries its new name here, hence the comparison with oldName.
  if (item && contentStyleName_ == oldName) SetContentStyleName(item->Name());
}

void TKvGridViewField::ItemDestroyed(TKvCollectionItem* item) {
  if (!item) return;
  // Cleared directly, since SetContentStyleName would look up the style being destroyed to remove
  // the listener.
  if (contentStyleName_ == item->Name()) contentStyleName_.clear();
  TKvUIElement* view = View();
  KvUiService::instance().messageDialog(QStringLiteral("Usunięto styl [view : %1; field : %2; dataset : %3]")
                                            .arg(view ? view->Name() : QString(), FieldName(), item->Name()),
                                        mtInformation, kvButtons({mbOK}), mbOK);
}
