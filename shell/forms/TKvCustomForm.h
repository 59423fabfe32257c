#pragma once
// A page form: the window that shows one page. It works on a private copy of
// a cached page definition, gives it a script engine, checks the user's right
// to open it, composes the element tree into its layout control, keeps the
// data providers of its views by dataset name, restores the user's fonts and
// layout, and on closing asks about unsaved changes. Views reach it through
// IKvPage, scripts through IKvScriptedObject, page links through
// IKvPageLinkSourceForm.
//
// Made by Create (the panel factory does this); a form made with no page is
// a bare page form (layout control with its root group, bar manager, action
// list) without page copy, script or composition.
//
// Per-user settings, below the settings root:
//   Forms\<page>\Properties           FontSize, FontName (the page properties dialog)
//   Forms\<page>\<GUID>               LayoutVersion (2 when a layout is stored)
//   Forms\<page>\<GUID>\Layout        the layout control's stored layout, with
//                                     the key <page>.dxlycLayoutControl
//   Forms\<page>                      placement of an undocked form

#include "framework/core/KvIntf.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/forms/TKvBaseForm.h"
#include "shell/mainwindow/IKvDockedForm.h"
#include "shell/pages/IKvPageFormHost.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class KvBarManager;
class TKvActionList;
class KvLayoutControl;
class KvLayoutGroup;
class KvPopupMenu;
class KvLayoutLook;
class QAction;
class QMenu;
class TKvCustomPageLink;
class TKvPageScriptingProvider;
class TKvUICustomPage;
class KvFormProviders;

// Dataset name to statement name: the providers a form opens at creation.
using KvDatasetQueryList = QMap<QString, QString>;

class TKvCustomForm : public TKvBaseForm,
                      public IKvPage,
                      public IKvScriptedObject,
                      public IKvPageFormHost,
                      public IKvPageLinkSourceForm,
                      public IKvDockedForm {
  Q_OBJECT
  Q_INTERFACES(IKvPage IKvScriptedObject IKvPageFormHost IKvPageLinkSourceForm IKvDockedForm)

 public:
  // A bare page form (no page).
  explicit TKvCustomForm(QWidget* owner = nullptr);
  ~TKvCustomForm() override;

  // Makes a page form of `formClass` (a TKvCustomForm class registered by
  // name; nullptr: TKvForm) for a private copy of `page` and runs the creation
  // sequence. Errors raise and nothing is left (a refused permission is the
  // silent abort EKvAbort after its warning).
  static TKvCustomForm* Create(QWidget* owner, TKvCustomPageLink* link, TKvUICustomPage* page,
                               const KvDatasetQueryList* list = nullptr, const QMetaObject* formClass = nullptr);

  // Display name of the form class (empty here).
  virtual QString GetDescription() const { return {}; }
  // Takes caption, docking, colours and name from the page.
  virtual void InitializeElement(TKvUICustomPage* element);

  TKvUICustomPage* Page() const { return page_.get(); }
  TKvCustomPageLink* SourcePageLink() const { return sourcePageLink_.data(); }
  bool Loading() const { return loading_; }
  TKvPageScriptingProvider* ScriptingProvider() const { return scripting_.get(); }

  KvLayoutControl* GetPageLayoutControl() override { return layoutControl_; }
  KvLayoutGroup* GetPageRootGroup() override;
  KvPopupMenu* PopupMenu() const { return popupMenu_; }
  KvBarManager* BarManager() const { return barManager_; }
  QAction* PagePropertiesAction() const { return actPageProperties_; }

  bool Docked() const { return docked_; }
  void SetDocked(bool docked);
  bool DefaultLayout() const { return defaultLayout_; }
  bool ForceClearLayoutSettings() const { return forceClearLayout_; }

  // IKvPage
  QObject* GetPageActionList() override;
  QObject* GetPageBarManager() override;
  QObject* GetPageLookAndFeelList() override;
  QObject* GetEditViewLookAndFeel() override;
  QObject* GetBoldCaptionLookAndFeel() override;
  QObject* GetLinkCaptionLookAndFeel() override;
  QObject* GetRedCaptionLookAndFeel() override;
  QObject* GetCaptionLookAndFeel() override;
  QObject* GetRowLookAndFeel() override;
  QObject* GetDefaultLookAndFeel() override;
  QObject* GetPageImageList() override;
  // The same with the default statement, opened.
  QObject* GetProviderByDatasetName(const QString& datasetName);
  void RebuildProviders() override;

  // The provider of that dataset (without regard to case), made through the
  // provider factory on first use on the connection "<form>_<definition>",
  // opened when `active`. "Nie znaleziono Providera [%s]" when none can be
  // made (with the factory's own message after it).
  QObject* GetProviderByDatasetName(const QString& datasetName, const QString& queryName, bool active) override;
  void RefreshProviders();
  // The form's providers, in the order they were made.
  QList<QObject*> Providers() const;

  // IKvScriptedObject
  IKvScriptingProvider* GetScriptingProvider() override;
  bool IsScriptingProviderExists() override { return scripting_ != nullptr; }

  // IKvPageFormHost
  QObject* ProviderForDataset(const QString& datasetName) override;
  void InitializeProviderRelationships() override;
  void BindProviderActions() override;

  void setVisible(bool visible) override;

  // IKvPageLinkSourceForm
  void Lock() override;
  void Unlock() override;

  void SaveFocus(QWidget* control);
  void RestoreFocus() override;

  // IKvDockedForm (what the main window asks of its tabs)
  bool CloseQuery(bool discard) override;
  void DiscardChanges() override;
  bool HasFormModalChildren() const override { return HasOpenChildren(); }
  // Remembers the control with the focus.
  void SaveFocus() override;
  int PageID() const override;
  // Leaves the tab and shows the form floating, modal to the main window.
  void Undock(const QPoint& globalPos) override;
  QWidget* SavedFocus() const { return oldFocused_.data(); }
  // Docks the form into the page host of `mainForm` when it is a main window.
  void DockInMainForm(QObject* mainForm);
  // A wait started from this form is open: a form shown modal to it, or a
  // dialog, message box or application-modal form its code waits for.
  bool HasOpenChildren() const;
  // Releases the form once the pending events have been handled.
  void Free() { deleteLater(); }
  // Hands the form's font name and size to the edit view's group captions,
  // the bold item captions and the bars (whose own scaling goes off).
  Q_INVOKABLE void SetupControlsFontsFromForm();
  // Runs the action whose shortcut `key` is (Qt key with modifiers): nothing
  // while a form is shown modal to this one; else the first control, depth
  // first, that can take the focus and whose action has the shortcut; else
  // the form's own actions and pop-up menu. True when one ran.
  bool IsShortCut(int key) override;

  // The unsaved-changes question over the form's providers; true when the
  // form may close. Answers without discarding when `discard` is false (the
  // main window asks several forms first and discards after the last answer).
  bool AskDiscardChanges(bool discard = true);
  // The layout settings: storing is on when the user customized the layout
  // or it holds a splitter, and the stored layout was not deleted (Ctrl+F6).
  void SaveLayoutSettings();
  // "Forms\<page>\<GUID>\Layout" and the presence key name.
  QString LayoutKeyPath() const;
  QString LayoutPresenceKey() const;

  // Opens the page properties dialog for a form (installed by the dialog's layer).
  using PagePropertiesOpener = std::function<void(TKvCustomForm* form)>;
  static PagePropertiesOpener SetPagePropertiesOpener(PagePropertiesOpener opener);
  // Called as every page form is destroyed (the panel factory forgets it).
  using DestroyedHook = std::function<void(TKvCustomForm* form)>;
  static DestroyedHook SetDestroyedHook(DestroyedHook hook);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool closeQuery() override;
  void cancelRequested() override;

  // The creation sequence for a page (Create calls it on the new form).
  void InitializePage(TKvCustomPageLink* link, TKvUICustomPage* page, const KvDatasetQueryList* list);

 private:
  friend class KvFormProviders;
  void buildDesignParts();
  void applyDockedState();
  void loadFontProperties();
  void loadStoredLayout();
  void openListedProviders(const KvDatasetQueryList* list);
  bool handleKey(int& key, Qt::KeyboardModifiers modifiers);
  // A key on its way to a control of this form; true when it was taken.
  bool filterKey(QWidget* widget, QKeyEvent* event);
  void redeliver(QWidget* widget, QEvent* event);
  // The character after the page's "_OnKeyPress"; empty: swallowed.
  QString filterCharacter(const QString& text);
  void handleEditingChanged(QObject* view);
  void handleLocateRecord(QEvent* event);
  void handleSetElementVisible(QEvent* event);
  bool redirectWheel(QObject* watched, QEvent* event);
  void callScript(const QString& function, QVariant& params);

  std::unique_ptr<TKvUICustomPage> page_;
  QPointer<TKvCustomPageLink> sourcePageLink_;
  std::unique_ptr<TKvPageScriptingProvider> scripting_;
  std::unique_ptr<KvFormProviders> providers_;
  KvLayoutControl* layoutControl_ = nullptr;
  TKvActionList* actionList_ = nullptr;
  KvBarManager* barManager_ = nullptr;
  KvPopupMenu* popupMenu_ = nullptr;
  QAction* actPageProperties_ = nullptr;
  QPointer<QWidget> oldFocused_;
  QList<QVariant> params_;
  bool docked_ = false;
  bool defaultLayout_ = true;
  bool forceClearLayout_ = false;
  bool loading_ = false;
  bool wheelFilterInstalled_ = false;
  bool redelivering_ = false;
  // Set while a wheel turn goes to a grid: the grid hands it on to its own
  // scroll bar, which must not send it back.
  bool redirectingWheel_ = false;
};

class TKvForm : public TKvCustomForm {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvForm(QWidget* owner = nullptr) : TKvCustomForm(owner) {}
};
