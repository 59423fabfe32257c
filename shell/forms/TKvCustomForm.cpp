/*
 * Turns a page description into a live form, either docked in a tab or standing as a window.
 * Create makes the form object and hands it to InitializePage, which copies the page, checks the
 * right to open it, runs its script, opens providers, composes the elements and restores the
 * user's layout, in that order. The copy in page_ then supplies the names under which fonts and
 * layout are kept in the settings, and scripting_ and providers_ serve script calls and data for
 * the rest of the form's life. Closing asks about open child windows first and unsaved changes
 * second.
 */
#include "shell/forms/TKvCustomForm.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/session/KvPermissions.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/os/KvSettings.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutLook.h"
#include "platform/widgets/layout/KvLayoutSettingsStorage.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/forms/KvFormProviders.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtGui/QAction>
#include <QtGui/QShowEvent>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Both hooks live in function-local statics, made on first use, so they can be set at any point of
// start-up regardless of the order in which files are initialized.
TKvCustomForm::PagePropertiesOpener& propertiesOpener() {
  static TKvCustomForm::PagePropertiesOpener opener;
  return opener;
}
TKvCustomForm::DestroyedHook& destroyedHook() {
  static TKvCustomForm::DestroyedHook hook;
  return hook;
}

const QString kFormsKey = QStringLiteral("Forms\\");

}  // namespace

// Hands back the previous opener so that a caller can install its own for a while and restore the
// old one. With an empty opener the page properties action does nothing.
TKvCustomForm::PagePropertiesOpener TKvCustomForm::SetPagePropertiesOpener(PagePropertiesOpener opener) {
  PagePropertiesOpener old = std::move(propertiesOpener());
  propertiesOpener() = std::move(opener);
  return old;
}

TKvCustomForm::DestroyedHook TKvCustomForm::SetDestroyedHook(DestroyedHook hook) {
  DestroyedHook old = std::move(destroyedHook());
  destroyedHook() = std::move(hook);
  return old;
}

// The design parts come first, so the layout, action list and bars already exist when the
// scripting provider and the providers receive this form. The event filter sits on the
// application, so it sees the events of other objects too, and the destructor has to take it off
// again.
TKvCustomForm::TKvCustomForm(QWidget* owner) : TKvBaseForm(QStringLiteral("KvForm"), owner) {
  buildDesignParts();
  scripting_ = std::make_unique<TKvPageScriptingProvider>();
  scripting_->SetForm(this);
  providers_ = std::make_unique<KvFormProviders>(this);
  setAcceptDrops(true);
  qApp->installEventFilter(this);
}

TKvCustomForm::~TKvCustomForm() {
  qApp->removeEventFilter(this);
  // Saved while the layout still exists.
  try {
    // An exception leaving a destructor ends the program, which is why everything is caught here.
    // The call needs page_ for the key names and layoutControl_ for the content, so it must stay
    // ahead of the resets below.
    SaveLayoutSettings();
  } catch (...) {
    // Settings that cannot be written are not worth a crash at close.
  }
  setAcceptDrops(false);
  // The hook gets the form while its page and script are still alive. The script provider goes
  // before the page because it was given a plain pointer to it.
  if (destroyedHook()) destroyedHook()(this);
  params_.clear();
  scripting_.reset();
  page_.reset();
  // The base form goes with its controls; the providers stay with the factory.
}

// Builds the fixed parts that each page form has before any page is known. The Qt parents own
// them, so nothing here is deleted by hand.
void TKvCustomForm::buildDesignParts() {
  setWindowFlag(Qt::FramelessWindowHint, true);
  resize(920, 616);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  layoutControl_ = new KvLayoutControl(this);
  layoutControl_->setObjectName(QStringLiteral("dxlycLayoutControl"));
  layoutControl_->setDefaultLook(lookAndFeelList()->defaultLook());
  box->addWidget(layoutControl_);
  KvLayoutGroup* root = layoutControl_->root();
  root->setName(QStringLiteral("dxlgRootLayoutGroup"));
  root->setAlignHorz(KvAlignHorz::Client);
  root->setAlignVert(KvAlignVert::Top);
  root->setHidden(true);
  root->setShowBorder(false);
  root->setUseIndent(false);

  // Every action of the page's elements, wherever it is shown, in the order
  // the elements made them: the update pump and the shortcuts go by it.
  actionList_ = new TKvActionList(this);
  actionList_->setObjectName(QStringLiteral("alActionList"));
  // Being a direct child of the action list, this action is also visited by the icon loop in
  // InitializePage.
  actPageProperties_ = new QAction(QStringLiteral("Właściwości strony..."), actionList_);
  actPageProperties_->setObjectName(QStringLiteral("actPageProperties"));
  connect(actPageProperties_, &QAction::triggered, this, [this] {
    if (propertiesOpener()) propertiesOpener()(this);
  });
  // The page's toolbars and pop-up menus: fixed bars, not customized by the user.
  barManager_ = new KvBarManager(this);
  barManager_->setObjectName(QStringLiteral("dxbmBarManager"));
  QFont barFont(QStringLiteral("Segoe UI"));
  barFont.setPixelSize(12);
  barManager_->setFont(barFont);
  popupMenu_ = new KvPopupMenu(barManager_, this);
  popupMenu_->setObjectName(QStringLiteral("pmPopupMenu"));
  auto* properties = new KvBarButton(barManager_, popupMenu_);
  properties->setObjectName(QStringLiteral("dxbbPageProperties"));
  properties->setAction(actPageProperties_);
  popupMenu_->itemLinks()->add(properties);
  layoutControl_->setContextMenuPolicy(Qt::DefaultContextMenu);
}

KvLayoutGroup* TKvCustomForm::GetPageRootGroup() { return layoutControl_->root(); }

// Makes a plain TKvForm when no class or TKvForm itself is asked for, and otherwise looks the
// class up by name in the registry. It returns a fully initialized form or throws; the caller
// never gets a half-built one.
TKvCustomForm* TKvCustomForm::Create(QWidget* owner, TKvCustomPageLink* link, TKvUICustomPage* page,
                                     const KvDatasetQueryList* list, const QMetaObject* formClass) {
  TKvCustomForm* form = nullptr;
  if (formClass && formClass != &TKvForm::staticMetaObject) {
    QObject* made = KvClassRegistry::Create(QString::fromLatin1(formClass->className()));
    form = qobject_cast<TKvCustomForm*>(made);
    if (!form) {
      // Covers both an unknown class, where made is null and the delete has no effect, and a
      // registered class that is not a page form.
      delete made;
      throw EKvException(QStringLiteral("Nie znaleziono klasy ") + QString::fromLatin1(formClass->className()));
    }
    // The flags are passed again because setParent without them would reset the window flags set
    // in buildDesignParts.
    if (owner) form->setParent(owner, form->windowFlags());
  } else {
    form = new TKvForm(owner);
  }
  try {
    // A refused page arrives here as EKvAbort, after the warning or by the script's own choice.
    // The form is deleted and the exception passed on.
    form->InitializePage(link, page, list);
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}

// The steps depend on each other: the script and the providers need the page copy, the elements
// need both, and the stored layout can only be applied to elements that exist. A null page leaves
// an empty form with just its source link set.
void TKvCustomForm::InitializePage(TKvCustomPageLink* link, TKvUICustomPage* page,
                                   const KvDatasetQueryList* list) {
  sourcePageLink_ = link;
  loading_ = true;
  // Clears the loading flag on each way out: the early return, a refusal, an exception or the
  // normal end.
  struct EndLoading {
    bool& flag;
    ~EndLoading() { flag = false; }
  } endLoading{loading_};
  if (!page) return;

  // 1. The private copy.
  page_.reset(page->NewOfSameClass());
  scripting_->SetPage(page_.get());
  page_->Assign(page);
  // Named after the page from the start: its providers' connections carry the name.
  setObjectName(page->Name());

  // 2. The right to open the page, before any line of its script runs.
  const bool designing = KvSchemaDesigning();
  // The right is named after the page: a page "Orders" needs "Orders.show". In design mode neither
  // this check nor BeforeInitialization runs, though the script is still set.
  if (!designing && !KvPermissions::Has(page->Name() + QStringLiteral(".show"))) {
    KvUiService::instance().showWarning(
        QStringLiteral("System nie może otworzyć strony [ %1 ].\r\nUżytkownik nie ma przypisanego uprawnienia [ %2.show ].")
            .arg(page->Caption(), page->Name()));
    throw EKvAbort();
  }
  // 3. The script: compiled, its main block run.
  scripting_->SetScript(page->Script());
  // Called with no arguments; the script's Abort refuses the page silently.
  if (!designing) {
    // Only the script's Abort becomes a silent EKvAbort; other script errors go on to the caller
    // unchanged.
    try {
      scripting_->CallFunction(QStringLiteral("BeforeInitialization"), QVariant());
    } catch (const KvScriptAbort&) {
      throw EKvAbort();
    }
  }

  // 4. Providers asked for by the opener.
  openListedProviders(list);

  // 5. Images.
  const bool noIcons = kvGUIDataModule() && kvGUIDataModule()->ForceNoButtonIcons();
  if (!noIcons) {
    const QList<QIcon> small = page_->ImageList().Icons();
    layoutControl_->setImages(small);
    barManager_->setImages(small, page_->LargeImageList().Icons());
    // Runs ahead of Compose, so it reaches only actions already in the list. An action without an
    // ImageIndex is skipped, and so is an index outside the list: with 5 icons, 4 sets an icon and
    // 5 does not.
    for (QAction* a : actionList_->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
      const QVariant index = a->property("ImageIndex");
      if (index.isValid() && index.toInt() >= 0 && index.toInt() < small.size()) a->setIcon(small.at(index.toInt()));
    }
  }
  // 6. Icon.
  if (page_->ImageIndex() >= 0) setWindowIcon(page_->ImageList().Icon(page_->ImageIndex()));
  // 7. Fonts.
  loadFontProperties();
  // 8. The element tree.
  page_->Compose(this);
  // 9. Caption, docking, colours, name.
  InitializeElement(page);
  // 10. The user's stored layout.
  loadStoredLayout();
}

// Takes caption, docking and name from the page given to it, and fixed colours. The background
// fill is switched on because a child widget, as a docked form is, would otherwise not paint its
// own window colour.
void TKvCustomForm::InitializeElement(TKvUICustomPage* element) {
  setWindowTitle(element->Caption());
  SetDocked(element->Docked());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF0, 0xF4, 0xF8));
  setPalette(pal);
  setAutoFillBackground(true);
  if (KvLayoutLook* row = lookAndFeelList()->row()) row->groupColor = QColor(0xE0, 0xE4, 0xE8);
  setObjectName(element->Name());
}

void TKvCustomForm::SetDocked(bool docked) {
  docked_ = docked;
  applyDockedState();
}

// Changing the flags of a window hides it in Qt, so a visible form must be shown again after this.
// The root group ends up filling the form in both states, replacing the top alignment from
// buildDesignParts.
void TKvCustomForm::applyDockedState() {
  if (!docked_) {
    setWindowFlag(Qt::FramelessWindowHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowSystemMenuHint, true);
    setWindowState(Qt::WindowNoState);
  } else {
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(Qt::WindowMaximized);
  }
  if (KvLayoutGroup* root = GetPageRootGroup()) {
    root->setAlignHorz(KvAlignHorz::Client);
    root->setAlignVert(KvAlignVert::Client);
  }
}

// Size and family are independent: one may be stored without the other, and the missing one keeps
// its present value. With neither, the font is not touched and the form keeps its 11 pixels.
void TKvCustomForm::loadFontProperties() {
  if (!page_) return;
  auto key = KvSettings::user().openKey(kFormsKey + page_->Name() + QStringLiteral("\\Properties"), false);
  if (!key) return;
  QFont f = font();
  bool changed = false;
  if (auto size = key->readInteger(QStringLiteral("FontSize"))) {
    f.setPointSize(*size);
    changed = true;
  }
  if (auto name = key->readString(QStringLiteral("FontName"))) {
    f.setFamily(*name);
    changed = true;
  }
  if (changed) {
    setAttribute(Qt::WA_SetFont);  // no longer follows the parent's font
    setFont(f);
  }
}

// For a page "Orders" with the GUID "G" this gives "Forms\\Orders\\G\\Layout", so layouts of pages
// with equal names but different GUIDs stay apart. Without a page it is empty.
QString TKvCustomForm::LayoutKeyPath() const {
  if (!page_) return {};
  return kFormsKey + page_->Name() + QLatin1Char('\\') + page_->GUID() + QStringLiteral("\\Layout");
}

// Names the layout control's entry below LayoutKeyPath, for example "Orders.dxlycLayoutControl".
// Loading and saving must use the same name, or a stored layout is not found.
QString TKvCustomForm::LayoutPresenceKey() const {
  return page_ ? page_->Name() + QLatin1Char('.') + layoutControl_->objectName() : QString();
}

// Restores the layout only when an entry is present, its version is exactly 2 and the page allows
// customizing. A missing version reads as 0, so the composed layout stays.
void TKvCustomForm::loadStoredLayout() {
  if (!page_) return;
  KvSettings& settings = KvSettings::user();
  const QString guidKey = kFormsKey + page_->Name() + QLatin1Char('\\') + page_->GUID();
  auto key = settings.openKey(guidKey, true);
  const int version = key ? key->readInteger(QStringLiteral("LayoutVersion")).value_or(0) : 0;
  layoutControl_->setStoreKey(LayoutPresenceKey());
  const bool present = settings.keyExists(LayoutKeyPath() + QLatin1Char('\\') + LayoutPresenceKey());
  if (present && version == 2 && page_->Customizable()) {
    KvLayoutSettingsStorage storage(settings, LayoutKeyPath());
    layoutControl_->beginUpdate();
    layoutControl_->restoreFrom(storage);
    layoutControl_->endUpdate();
  }
}

// Writes when the layout was changed, is not the default one or contains a splitter, whose
// position the user may have moved. forceClearLayout_ overrules all three and nothing is written.
void TKvCustomForm::SaveLayoutSettings() {
  if (!page_ || !layoutControl_) return;
  const bool customized = !defaultLayout_ || layoutControl_->isModified();
  const bool storing = (customized || layoutControl_->containsSplitter()) && !forceClearLayout_;
  if (!storing) return;
  KvSettings& settings = KvSettings::user();
  layoutControl_->setStoreKey(LayoutPresenceKey());
  KvLayoutSettingsStorage storage(settings, LayoutKeyPath());
  layoutControl_->storeTo(storage);
  // The version goes beside the "Layout" key, not into it, where loadStoredLayout looks for it.
  // Without this value the layout just stored would not be restored.
  if (auto key = settings.openKey(kFormsKey + page_->Name() + QLatin1Char('\\') + page_->GUID(), true))
    key->writeInteger(QStringLiteral("LayoutVersion"), 2);
  settings.sync();
}

void TKvCustomForm::showEvent(QShowEvent* event) {
  // Inactive providers are opened before the base handling. A form merely following its parent's
  // visibility skips this.
  if (!followingParent()) providers_->OpenInactive();
  if (docked_) {
    QDialog::showEvent(event);  // a docked form has no placement of its own
  } else {
    TKvBaseForm::showEvent(event);
  }
}

void TKvCustomForm::setVisible(bool visible) {
  // "OnShow" runs when the form itself is shown, not when its tab comes back.
  const bool wasHidden = isHidden();
  TKvBaseForm::setVisible(visible);
  if (visible && wasHidden && page_ && !isHidden() && !followingParent())
    KvEventBoundary::Run([this] { scripting_->CallFunction(QStringLiteral("OnShow"), QVariant()); });
}

QObject* TKvCustomForm::GetPageActionList() { return actionList_; }
QObject* TKvCustomForm::GetPageLookAndFeelList() { return lookAndFeelList(); }
QObject* TKvCustomForm::GetEditViewLookAndFeel() { return lookAndFeelList()->editView(); }
QObject* TKvCustomForm::GetBoldCaptionLookAndFeel() { return lookAndFeelList()->boldCaption(); }
QObject* TKvCustomForm::GetLinkCaptionLookAndFeel() { return lookAndFeelList()->linkCaption(); }
QObject* TKvCustomForm::GetRedCaptionLookAndFeel() { return lookAndFeelList()->redCaption(); }
QObject* TKvCustomForm::GetCaptionLookAndFeel() { return lookAndFeelList()->caption(); }
QObject* TKvCustomForm::GetRowLookAndFeel() { return lookAndFeelList()->row(); }
QObject* TKvCustomForm::GetDefaultLookAndFeel() { return lookAndFeelList()->defaultLook(); }
// The page images travel as the layout control's images; views ask the page.
QObject* TKvCustomForm::GetPageImageList() { return page_ ? layoutControl_ : nullptr; }

IKvScriptingProvider* TKvCustomForm::GetScriptingProvider() { return scripting_.get(); }

QObject* TKvCustomForm::GetProviderByDatasetName(const QString& datasetName) {
  return GetProviderByDatasetName(datasetName, QString(), true);
}

QObject* TKvCustomForm::GetProviderByDatasetName(const QString& datasetName, const QString& queryName, bool active) {
  return providers_->Get(datasetName, queryName, active);
}

// Asks with active set to false, whereas the overload taking just a name asks with true.
QObject* TKvCustomForm::ProviderForDataset(const QString& datasetName) {
  return GetProviderByDatasetName(datasetName, QString(), false);
}

void TKvCustomForm::InitializeProviderRelationships() { providers_->InitializeRelationships(); }
void TKvCustomForm::BindProviderActions() { providers_->BindActions(); }
void TKvCustomForm::RebuildProviders() { providers_->Rebuild(); }
void TKvCustomForm::RefreshProviders() { providers_->RefreshAll(); }
QList<QObject*> TKvCustomForm::Providers() const { return providers_->List(); }

void TKvCustomForm::openListedProviders(const KvDatasetQueryList* list) {
  if (!list) return;
  for (auto it = list->constBegin(); it != list->constEnd(); ++it) GetProviderByDatasetName(it.key(), it.value(), true);
}

// Disables the layout with all its controls; Unlock enables them again but does not bring the
// focus back, which is left to RestoreFocus.
void TKvCustomForm::Lock() {
  // The active editor gives up its text first.
  if (QWidget* focused = QApplication::focusWidget())
    if (isAncestorOf(focused)) {
      QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
      // sendEvent delivers at once, so the editor handles the loss of focus while it is still
      // enabled. Focus outside this form is left alone.
      QApplication::sendEvent(focused, &out);
    }
  layoutControl_->setEnabled(false);
}

void TKvCustomForm::Unlock() { layoutControl_->setEnabled(true); }

void TKvCustomForm::SaveFocus(QWidget* control) { oldFocused_ = control; }

// Remembers the focus only when it lies inside this form; otherwise the control saved earlier is
// kept. The overload with an argument stores its control unchecked.
void TKvCustomForm::SaveFocus() {
  QWidget* focused = QApplication::focusWidget();
  if (focused && isAncestorOf(focused)) oldFocused_ = focused;
}

// Open child windows refuse the close before the user is asked about changes, so no changes are
// given up for a close that could not happen anyway.
bool TKvCustomForm::CloseQuery(bool discard) {
  if (HasOpenChildren()) {
    KvUiService::instance().showInfo(
        QStringLiteral("Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne okienka"));
    return false;
  }
  return AskDiscardChanges(discard);
}

void TKvCustomForm::DiscardChanges() { providers_->DiscardAll(); }

int TKvCustomForm::PageID() const { return page_ ? page_->ID() : 0; }

// Turns a docked form into a window at the given screen position and shows it modal to the main
// form. Detaching it from its parent hides it, so it appears only with the last call, already
// sized and placed.
void TKvCustomForm::Undock(const QPoint& globalPos) {
  QWidget* main = PanelFactory()->MainForm();
  SetDocked(false);
  setParent(nullptr, Qt::Window);
  // The page's size counts only when both values are positive; with 800 by 0 the form keeps the
  // size it had in the tab.
  if (page_ && page_->Width() > 0 && page_->Height() > 0) resize(page_->Width(), page_->Height());
  move(globalPos);
  PanelFactory()->ShowFormModal(this, main);
}

// Does nothing when the remembered control is gone, hidden, disabled or takes no focus, so the
// present focus stays.
void TKvCustomForm::RestoreFocus() {
  if (oldFocused_ && oldFocused_->isVisible() && oldFocused_->isEnabled() &&
      oldFocused_->focusPolicy() != Qt::NoFocus)
    oldFocused_->setFocus(Qt::OtherFocusReason);
}

// Silently does nothing when the object is not a main form or its page host is not a tab widget.
void TKvCustomForm::DockInMainForm(QObject* mainForm) {
  auto* main = qobject_cast<IKvMainForm*>(mainForm);
  if (!main) return;
  if (auto* host = qobject_cast<QTabWidget*>(main->PageHostControl())) TKvPanelFactory::DockFormInPageControl(this, host);
}

bool TKvCustomForm::HasOpenChildren() const { return KvModalScheduler::Instance().HasOpenChildren(this); }

QObject* TKvCustomForm::GetPageBarManager() { return barManager_; }

void TKvCustomForm::SetupControlsFontsFromForm() {
  // The group captions of the edit view, the bold item captions and the
  // bars take the form's font name and size.
  lookAndFeelList()->followFont(font());
  QFont barFont = barManager_->font();
  barFont.setFamily(font().family());
  // A font set in pixels reports -1 as its point size, so the form's initial 11 pixels take the
  // second branch, and a stored FontSize of 9 takes the first.
  if (font().pointSize() > 0) barFont.setPointSize(font().pointSize());
  else if (font().pixelSize() > 0) barFont.setPixelSize(font().pixelSize());
  barManager_->setScaled(false);
  barManager_->setFont(barFont);
}

// Connects the base form's closing to CloseQuery, so a modal result, Esc and the close button all
// pass the same checks.
bool TKvCustomForm::closeQuery() { return CloseQuery(true); }

void TKvCustomForm::cancelRequested() {
  setModalResult(mrCancel);
  // A docked form is released by its close; a window's caller reads its
  // result first and releases it then.
  if (modalResult() != mrNone && !isWindow()) deleteLater();
}

// Works down through nested page forms by recursion and stops at the first refusal, leaving the
// remaining forms unasked. A form without a page has nothing of its own to ask and agrees once its
// children have.
bool TKvCustomForm::AskDiscardChanges(bool discard) {
  // Page forms owned by this one answer first.
  for (QObject* child : children())
    if (auto* form = qobject_cast<TKvCustomForm*>(child))
      if (!form->AskDiscardChanges(discard)) return false;
  if (!page_) return true;
  return providers_->AskDiscardChanges(page_.get(), discard);
}
