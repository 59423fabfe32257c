#pragma once
// The advanced filter panel of a page: a collapsible group "Filtr
// zaawansowany" holding a criteria editor over chosen fields of one data
// source, with the buttons OK, "Wyczyść", "Zapisz zapytanie..." and
// "Organizuj...".
//
// OK turns the criteria into an SQL condition (KvFilterSql: only the view's
// fields, every value a typed literal) and gives it to this page's provider
// of the data source, whose query puts it into the macro "BO_FILTER_MACRO"
// when it is built; then the page rebuilds its providers. The criteria text
// itself never reaches SQL. Inside an object work list (a page definition
// implementing IKvOWL) the criteria can be saved as named queries in the
// user's settings (KvSavedQueries) and organised.
//
// Visible is never stored: a loaded filter view starts hidden.

#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvPlainViewFields.h"
#include "framework/ui/views/TKvUICustomView.h"

#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QPointer>

class TKvCustomProvider;

class QAction;
class TKvDBFilterControl;
class TKvFilterLayoutGroup;

class TKvUIFilterView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_DATASET
  KV_VIEW_FIELDS("TKvFilterViewFields")
  KV_VIEW_GUID
  // The stored form of Visible: always False, and a stored value is not
  // taken (the view is shown by Show, or by its work list).
  Q_PROPERTY(bool Visible READ StoredVisible WRITE SetStoredVisible)
  Q_CLASSINFO("kvt:Visible", "")
  Q_CLASSINFO("kvh:Visible", "")
  Q_CLASSINFO("kvd:Visible", "False")
 public:
  Q_INVOKABLE explicit TKvUIFilterView(QObject* owner = nullptr);
  ~TKvUIFilterView() override;

  TKvViewFieldsClass GetViewFieldsClass() const override { return KvViewFieldsClassOf<TKvFilterViewFields>(); }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsVisibleStored() const override { return false; }
  bool StoredVisible() const { return false; }
  void SetStoredVisible(bool) {}
  bool IsStored(const QMetaProperty& property) const override;
  // Stores the flag and shows or hides the layout item.
  void SetVisible(bool value) override;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // Raises "Niezdefiniowana właściwość Dataset dla widoku [%s]" without a
  // data source; builds the group only below a layout group.
  QObject* Compose(QObject* owner) override;
  // The provider of the page, then the control's filter items: one per view
  // field found in the provider's dataset definition, in view-field order.
  void Link() override;
  void Unlink() override {}
  void UpdateItems(bool) override {}

  // OK: the condition to this page's provider, then one rebuild of the page's
  // providers. A refused condition (a column or value the generator does
  // not take) is shown, nothing is applied and the criteria stay.
  void ApplyFilterToProviders();
  // Clears the criteria, then applies as OK does.
  void ClearFilter();
  // Loads the criteria from saved bytes; applies them when asked.
  void LoadFromBuffer(const QByteArray& buffer, bool doFilter);
  // "Zapisz zapytanie...": "Pusty filtr!" for empty criteria; inside an
  // object work list the save dialog, then the selector reloads.
  void SaveQuery();
  // "Organizuj...": inside an object work list the organize dialog.
  void OrganizeQueries();

  // Whether the page whose definition is `root` needs a provider of its own
  // for the data source: a filter view under `root` filters it or one of its
  // masters. A provider shared with other pages (a cacheable data source)
  // would carry this page's filter to them.
  static bool NeedsPageOwnedProvider(const TKvUIElement* root, const QString& dataSet);

  TKvDBFilterControl* FilterControl() const;
  KvLayoutControlItem* FilterControlLayoutItem() const { return filterControlLayoutItem_; }
  TKvFilterLayoutGroup* FilterGroup() const;
  QAction* OkAction() const { return okAction_; }
  QAction* SaveAction() const { return saveAction_; }

 private:
  // A data source shared by every page (Cacheable) takes this page's filter
  // for as long as the view lives: going, the view takes it back. (A page
  // form gives a page with a filter view a provider of its own, which goes
  // with the page: see NeedsPageOwnedProvider.)
  void WithdrawFilter();
  QPointer<KvLayoutControlItem> filterControlLayoutItem_;
  QPointer<TKvCustomProvider> filteredProvider_;
  QString appliedFilter_;
  QPointer<QAction> okAction_;
  QPointer<QAction> saveAction_;
};

// Accepts exactly the button-row items.
class TKvUIFilterViewValidator : public TKvUIContainerValidator {
 public:
  bool ValidateItem(TKvUIContainer* container, TKvUIElement* item) override;
};
