#pragma once
// The base of every data view of a page (grids, charts, pivot tables, edit
// views, ...): the data source it shows (Dataset), its view fields, its
// switches, a GUID keying per-user settings, and its binding to the runtime
// provider of its data source.
//
// A view is the observer side of the provider protocol: it registers with
// its provider and follows it, and its data-link reflector follows the
// provider's data source. It also listens to the dataset definition it names,
// so that the definition can be neither deleted nor renamed under it while
// the schema is being designed.
//
// A view kind supplies its runtime control (composing; the control implements
// IKvView), Link (LinkProvider, then bind the control), Unlink and
// UpdateItems, and republishes the base properties it stores, each in one
// line with its declared default (KvViewPublish.h).

#include "framework/core/KvIntf.h"
#include "framework/core/providers/IKvObserver.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUICustomOptions.h"
#include "framework/ui/views/TKvCustomViewField.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <memory>

class KvField;
class TDataLinkReflector;
class TKvCustomProvider;

class TKvUICustomView : public TKvUIContainer, public IKvChangeListener, public IKvObserver {
  Q_OBJECT
  Q_INTERFACES(IKvChangeListener IKvObserver)
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahParentManaged", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avParentManaged", "", "")

 public:
  explicit TKvUICustomView(QObject* owner = nullptr);
  // Leaves the dataset definition's listeners and the provider (without
  // Unlink: a kind detaches its control in its own destructor), then frees
  // the reflector and the fields.
  ~TKvUICustomView() override;

  // --- switches (a change is a light change)
  bool Active() const { return active_; }
  void SetActive(bool value);
  bool CanValidate() const { return canValidate_; }
  void SetCanValidate(bool value);
  bool DisconnectInvisible() const { return disconnectInvisible_; }
  void SetDisconnectInvisible(bool value);
  bool FocusOnEdit() const { return focusOnEdit_; }
  void SetFocusOnEdit(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);

  // --- data source
  // The parent's business-object name when the parent implements
  // IKvBusinessObjectGetter, else the stored name.
  QString Dataset() const { return GetDataset(); }
  QString GetDataset() const;
  // A new name clears the fields, moves the view to the new definition's
  // listeners and, while designing (not loading), fills the fields from it.
  void SetDataset(const QString& value);
  QString StoredDataset() const { return dataset_; }

  // --- GUID: the braced upper-case text; writing a different text parses it
  // ("'%s' nie jest poprawnym identyfikatorem GUID" when it cannot).
  QString GUID() const { return GetGUID(); }
  QString GetGUID() const;
  void SetGUID(const QString& value);

  // --- fields
  // Made on first use, of the class the kind names.
  TKvCustomViewFields* Fields() const;
  virtual TKvViewFieldsClass GetViewFieldsClass() const;
  bool IsFieldsStored() const;
  // Adds a view field for every field of the dataset definition that has
  // none (clearing the fields first when asked); read-only flags come from
  // the definition when asked.
  virtual void SynchronizeWithDataSet(bool importReadOnly, bool clearFields);

  // --- provider
  // Links first when no provider is set and the view is not linking.
  TKvCustomProvider* Provider() { return GetProvider(); }
  TKvCustomProvider* GetProvider() override;
  // Only Link sets a provider; nullptr drops the one there is.
  virtual void SetProvider(TKvCustomProvider* value);
  virtual void AssignProvider(TKvCustomProvider* value);
  // The provider set now, without linking (nullptr once it is going).
  TKvCustomProvider* CurrentProvider() const;
  void BeginLinking() { linking_ = true; }
  void EndLinking() { linking_ = false; }
  bool IsLinking() const { return linking_; }
  TDataLinkReflector* DataLinkReflector() const { return reflector_.get(); }

  // --- the observer side: Link, Unlink and UpdateItems belong to the kind
  void Link() override = 0;
  void Unlink() override = 0;
  void UpdateItems(bool updateFields) override = 0;
  void BeginLocate() override {}
  void EndLocate() override {}
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void Lock() override {}
  void Unlock() override {}
  void RefreshExternalData() override {}
  bool ValidateEditors(bool validateAllEditors) override;

  // --- data-set notifications (through the reflector)
  virtual void DataActiveChanged(QObject* sender);
  virtual void DataSetChanged(QObject* sender);
  virtual void DataSetScrolled(QObject* sender, int distance);
  virtual void EditingChanged(QObject* sender);
  virtual void RecordChanged(QObject* sender, KvField* field);

  // --- the dataset definition (while designing)
  void Detach() override;
  // Refuses: "Nie można usunąć źródła danych %s. Wykorzystywane w widoku %s.DataSet".
  void ItemDeleting(TKvCollectionItem* item) override;
  void ItemRenamed(TKvCollectionItem* item, const QString& oldName) override;
  void ItemDestroyed(TKvCollectionItem* item) override;

  // --- field tests; a name the data set lacks raises
  // "Nie znaleziono kolumny %s w widoku %s"
  virtual bool IsAutoEditField(const QString& fieldName);
  virtual bool IsPageLink(const QString& fieldName);
  virtual bool IsReadOnlyField(const QString& fieldName);
  virtual bool IsReadOnlyField(TKvCustomViewField* field);
  virtual bool IsRequiredField(const QString& fieldName);

  // --- the composed control
  virtual void SetFocus();
  virtual bool Focused();
  // The view has a layout item and it is actually visible.
  virtual bool IsVisible();
  virtual void Refresh(bool forceRefresh);
  // The page form the view was composed on (an IKvPage or IKvScriptedObject),
  // nullptr before composing. A page composes its views before its layout
  // sits under the form, so the composed objects may not reach the form yet:
  // then the element tree leads to the page, whose wrapped object is its form.
  QObject* PageForm() const;

  // Refuses an unnamed view: "Brak nazwy widoku [klasa : %s]".
  void BeforeCompose(QObject* owner) override;
  // The control must implement IKvView ("Klasa %s nie implementuje interfejsu IKvView").
  void SetWrappedObject(QObject* object) override;
  void Assign(const QObject* source) override;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsStored(const QMetaProperty& property) const override;

 protected:
  // The first half of Link: asks the page form (PageForm) for the provider
  // of the data source and sets it; the linking flag is cleared on every way
  // out. Returns the provider set (maybe nullptr).
  TKvCustomProvider* LinkProvider();
  // The data-set field of the provider (raises the column message).
  KvField* ProviderField(const QString& fieldName);

 private:
  void bindReflector();
  void dropProvider();
  bool isCurrentProvider(const TKvCustomProvider* value) const;
  static QString viewMessageName(const TKvUICustomView* view);

  bool active_ = true;
  QString dataset_;
  bool linking_ = false;
  QPointer<TKvCustomProvider> provider_;
  bool assigned_ = false;  // a provider was assigned (it may have been freed since)
  bool readOnly_ = true;
  bool focusOnEdit_ = false;
  bool canValidate_ = false;
  bool disconnectInvisible_ = true;
  std::unique_ptr<TDataLinkReflector> reflector_;
  mutable TKvCustomViewFields* fields_ = nullptr;
  QUuid guid_;
};

// Base of the option objects a view kind publishes (OptionsView,
// OptionsBehavior ...); it remembers its view.
class TKvUICustomViewOptions : public TKvUICustomOptions {
  Q_OBJECT
 public:
  explicit TKvUICustomViewOptions(TKvUICustomView* view);
  TKvUICustomView* View() const { return view_; }
  // Copies nothing.
  void Assign(const QObject* source) override;

 private:
  QPointer<TKvUICustomView> view_;
};
