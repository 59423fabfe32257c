#pragma once
// Interfaces through which definition objects, page forms, queries and views
// talk without knowing each other's classes. None of them owns or counts its
// implementer. A QObject implementer lists them in Q_INTERFACES so that
// qobject_cast<IKv...*> asks for them.

#include "framework/core/KvTypes.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class TKvCollectionItem;
class IKvScriptingProvider;
class KvDataSet;
class TKvUICustomView;

class IKvBusinessObjectGetter {
 public:
  virtual ~IKvBusinessObjectGetter() = default;
  // The business-object (dataset) name that children of the implementer use.
  virtual QString GetBusinessObjectNameIntf() = 0;
};

class IKvCustomQuery {
 public:
  virtual ~IKvCustomQuery() = default;
  // Whether a detail dataset of the query has unsaved work.
  virtual bool DetailsBusy() = 0;
};

class IKvMainForm {
 public:
  virtual ~IKvMainForm() = default;
  virtual QObject* ActivePageForm() = 0;
  virtual QObject* PageHostControl() = 0;
};

// An owner of a script (page form, query, variable); the provider is
// framework/core/IKvScriptingProvider.h. The owner keeps its provider.
class IKvScriptedObject {
 public:
  virtual ~IKvScriptedObject() = default;
  // The owner's provider (an owner may make it on first use), or nullptr.
  virtual IKvScriptingProvider* GetScriptingProvider() = 0;
  virtual bool IsScriptingProviderExists() = 0;
};

class IKvPage {
 public:
  virtual ~IKvPage() = default;
  virtual QObject* GetPageActionList() = 0;
  virtual QObject* GetPageBarManager() = 0;
  virtual QObject* GetPageLookAndFeelList() = 0;
  virtual QObject* GetEditViewLookAndFeel() = 0;
  virtual QObject* GetBoldCaptionLookAndFeel() = 0;
  virtual QObject* GetLinkCaptionLookAndFeel() = 0;
  virtual QObject* GetRedCaptionLookAndFeel() = 0;
  virtual QObject* GetCaptionLookAndFeel() = 0;
  virtual QObject* GetRowLookAndFeel() = 0;
  virtual QObject* GetDefaultLookAndFeel() = 0;
  virtual QObject* GetPageImageList() = 0;
  // The page's provider of the data source (one per data source and
  // statement; an empty statement name is the data source's default
  // statement), made on first use; `activate` opens its data.
  virtual QObject* GetProviderByDatasetName(const QString& datasetName, const QString& statementName,
                                            bool activate) = 0;
  virtual void RebuildProviders() = 0;
};

class TKvOWLStatement;

class IKvOWL {
 public:
  virtual ~IKvOWL() = default;
  // The entries of the object work list's query selector (the work list
  // owns them): its statements and the user's saved queries.
  virtual QList<TKvOWLStatement*> GetStatements() = 0;
  // Reloads the entries and the selector.
  virtual void LoadQueries() = 0;
};

class IKvProviderGetter {
 public:
  virtual ~IKvProviderGetter() = default;
  virtual QObject* GetProvider() = 0;
};

class IKvCustomizableGrid {
 public:
  virtual ~IKvCustomizableGrid() = default;
  virtual int ShowCustomizationDialog() = 0;
  virtual void SetRemoveGridProperties(bool value) = 0;
  virtual void SetStoreGridFilter(bool value) = 0;
  virtual void SetStoreGridSorting(bool value) = 0;
  virtual void SetShowGridFindPanel(bool value) = 0;
  virtual void ShowConditionalFormattingDialog() = 0;
  virtual void ShowFilterDialog() = 0;
};

// What a page link needs of the provider of its source row: the row's data
// set and the two refreshes its commands ask for after the page opened.
class IKvLinkSourceProvider {
 public:
  virtual ~IKvLinkSourceProvider() = default;
  // The provider's data set (its current row is the source row), or nullptr.
  virtual KvDataSet* LinkDataSet() = 0;
  // Reads the current row again.
  virtual void LinkRefreshRecord() = 0;
  // Reads every row again.
  virtual void LinkRefresh() = 0;
};

// An object that refers to a definition item by name. Told only while the
// schema is being designed.
class IKvChangeListener {
 public:
  virtual ~IKvChangeListener() = default;
  virtual void Detach() = 0;
  // May refuse the deletion by raising.
  virtual void ItemDeleting(TKvCollectionItem* item) = 0;
  virtual void ItemRenamed(TKvCollectionItem* item, const QString& oldName) = 0;
  virtual void ItemDestroyed(TKvCollectionItem* item) = 0;
};

// The runtime control of a data view: it knows its view definition.
class IKvView {
 public:
  virtual ~IKvView() = default;
  virtual TKvUICustomView* GetView() = 0;
  virtual void SetView(TKvUICustomView* view) = 0;
};

// A runtime view that takes files dropped on it.
class IKvDragAndDropSite {
 public:
  virtual ~IKvDragAndDropSite() = default;
  // The local paths of the dropped files.
  virtual void DropFiles(const QStringList& files) = 0;
  virtual bool AcceptsFiles() = 0;
};

// A view field placed in a band: its band, its position in the band and its row.
class IKvBandedField {
 public:
  virtual ~IKvBandedField() = default;
  virtual int GetBandIndex() const = 0;
  virtual int GetColIndex() const = 0;
  virtual int GetRowIndex() const = 0;
  virtual void SetBandIndex(int value) = 0;
  virtual void SetColIndex(int value) = 0;
  virtual void SetRowIndex(int value) = 0;
};

class IKvViewEditingChangedHandler {
 public:
  virtual ~IKvViewEditingChangedHandler() = default;
  virtual void EditingChanged() = 0;
};

Q_DECLARE_INTERFACE(IKvBusinessObjectGetter, "{A453D7F0-D0EC-4357-8B84-4318D9D7C9AC}")
Q_DECLARE_INTERFACE(IKvCustomQuery, "{45AAFE1C-2CB8-4FAF-8D0D-DA080AFF0F3E}")
Q_DECLARE_INTERFACE(IKvMainForm, "{15BF5775-C76F-45CF-AC93-A8DFA2571BFA}")
Q_DECLARE_INTERFACE(IKvScriptedObject, "{7BD90488-21CE-4094-8717-DAE4975D84ED}")
Q_DECLARE_INTERFACE(IKvPage, "{18570C6E-51E0-47AA-9F4F-ED1B4EF56E2F}")
Q_DECLARE_INTERFACE(IKvOWL, "{0975BD07-4AD3-42A6-815B-1CBC340B0E23}")
Q_DECLARE_INTERFACE(IKvProviderGetter, "{3ED05FF4-3384-4C53-9B56-870BBAEB53A7}")
Q_DECLARE_INTERFACE(IKvCustomizableGrid, "{A68D66C9-C95B-4B2C-A8AE-F9421DC1D456}")
Q_DECLARE_INTERFACE(IKvLinkSourceProvider, "{2C41D6A9-5E0B-4F7C-9A51-7D3E8B6C1F24}")
Q_DECLARE_INTERFACE(IKvChangeListener, "{8E15D0D2-DB4D-4425-8D25-09AC5A93B224}")
Q_DECLARE_INTERFACE(IKvView, "{52976501-F5A7-4B8F-9095-8100977DBA51}")
Q_DECLARE_INTERFACE(IKvDragAndDropSite, "{4E567236-3551-4CA9-B294-645F7087B3EA}")
Q_DECLARE_INTERFACE(IKvBandedField, "{AAB74FA7-A754-468D-845C-148CDA4F5119}")
Q_DECLARE_INTERFACE(IKvViewEditingChangedHandler, "{57B39591-E622-4636-AB84-7AB0D280B03B}")
