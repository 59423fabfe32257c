/*
 * Creates page forms and shows them as a tab of the main window, modal to one window or modal to
 * the application. The OpenPage overloads that start from a name or a link take a form from
 * CreatePageForm, ask a function of KvPageShowingTables how to show it and pass both to showBy.
 * forms_ holds weak pointers to the forms made here, and FindOpenForm searches them so that an
 * open page can be reused. A modal form is already scheduled for deletion when its pointer is
 * returned, so callers must not keep it.
 */
#include "shell/pages/TKvPanelFactory.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "shell/forms/KvModalScheduler.h"
#include "shell/mainwindow/TkvMainForm.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace KvTypes;

namespace {
const char* const kTabNameProperty = "kvTabName";
}

namespace KvPageShowingTables {

// The active window counts only for a page that is not docked. Other makes the form modal to that
// window; None, MainForm and NavigationPopup all give application modality.
KvPageShowing ByPage(bool formDocked, KvActiveWindow active) {
  if (formDocked) return {KvPageShowing::Docked, KvPageShowing::NoParent};
  if (active == KvActiveWindow::Other) return {KvPageShowing::FormModal, KvPageShowing::ActiveWindow};
  return {KvPageShowing::ApplicationModal, KvPageShowing::NoParent};
}

// A docked link overrides both the modal type and the page's own flag, and that flag counts only
// for mtPageType. A modal link with mtPageType therefore opens a tab when formDocked is true, and
// a form modal to the active page form when it is false.
KvPageShowing ByLink(KvLinkKind kind, TKvModalType modalType, bool formDocked) {
  if (kind == KvLinkKind::Docked) return {KvPageShowing::Docked, KvPageShowing::NoParent};
  switch (modalType) {
    case mtCurrentForm: return {KvPageShowing::FormModal, KvPageShowing::LinkSource};
    case mtMainForm: return {KvPageShowing::Docked, KvPageShowing::NoParent};
    case mtApplication: return {KvPageShowing::ApplicationModal, KvPageShowing::NoParent};
    case mtPageType:
      return formDocked ? KvPageShowing{KvPageShowing::Docked, KvPageShowing::NoParent}
                        : KvPageShowing{KvPageShowing::FormModal, KvPageShowing::ActivePageForm};
  }
  return {KvPageShowing::Docked, KvPageShowing::NoParent};
}

// Agrees with ByLink for a modal link, except that mtCurrentForm takes the active page form as
// parent, since there is no link to supply a source form.
KvPageShowing ByModalType(TKvModalType modalType, bool formDocked) {
  switch (modalType) {
    case mtCurrentForm: return {KvPageShowing::FormModal, KvPageShowing::ActivePageForm};
    case mtMainForm: return {KvPageShowing::Docked, KvPageShowing::NoParent};
    case mtApplication: return {KvPageShowing::ApplicationModal, KvPageShowing::NoParent};
    case mtPageType:
      return formDocked ? KvPageShowing{KvPageShowing::Docked, KvPageShowing::NoParent}
                        : KvPageShowing{KvPageShowing::FormModal, KvPageShowing::ActivePageForm};
  }
  return {KvPageShowing::Docked, KvPageShowing::NoParent};
}

}  // namespace KvPageShowingTables

TKvPanelFactory::TKvPanelFactory(QObject* parent) : QObject(parent) {}
TKvPanelFactory::~TKvPanelFactory() = default;

QWidget* TKvPanelFactory::MainForm() {
  // The weak pointer turns null when the window that was set is destroyed, and the lookup then
  // falls back to kvMainForm.
  if (mainForm_) return mainForm_.data();
  return kvMainForm();
}

// Null without a main window, and also when that window is no IKvMainForm or its host is no
// QTabWidget, so callers have to test the result.
QTabWidget* TKvPanelFactory::pageHost() const {
  auto* main = qobject_cast<IKvMainForm*>(const_cast<TKvPanelFactory*>(this)->MainForm());
  return main ? qobject_cast<QTabWidget*>(main->PageHostControl()) : nullptr;
}

QWidget* TKvPanelFactory::activePageForm() const {
  auto* main = qobject_cast<IKvMainForm*>(const_cast<TKvPanelFactory*>(this)->MainForm());
  return main ? qobject_cast<QWidget*>(main->ActivePageForm()) : nullptr;
}

KvActiveWindow TKvPanelFactory::activeWindowKind() const {
  QWidget* active = QApplication::activeWindow();
  // Qt reports no active window while none of the program's windows has the focus.
  if (!active) return KvActiveWindow::None;
  if (active == const_cast<TKvPanelFactory*>(this)->MainForm()) return KvActiveWindow::MainForm;
  if (navigationPopup_ && active == navigationPopup_) return KvActiveWindow::NavigationPopup;
  return KvActiveWindow::Other;
}

QList<TKvCustomForm*> TKvPanelFactory::Forms() const {
  QList<TKvCustomForm*> out;
  for (const auto& f : forms_)
    if (f) out.append(f.data());
  return out;
}

void TKvPanelFactory::Forget(TKvCustomForm* form) {
  // Entries whose form is already gone are swept out as well. The pointer is only compared, so a
  // form can pass itself while it is being destroyed.
  forms_.removeIf([form](const QPointer<TKvCustomForm>& f) { return !f || f.data() == form; });
}

// Both checks come before the form is made, so a missing name or page adds nothing to forms_.
TKvCustomForm* TKvPanelFactory::CreatePageForm(const QString& name, TKvCustomPageLink* link, QWidget* owner,
                                               const KvDatasetQueryList* list) {
  if (name.isEmpty()) throw EKvException(QStringLiteral("Brak identyfikatora strony"));
  TKvUICustomPage* page = UIApp()->FindPageByName(name);
  if (!page) RaiseKvError(QStringLiteral("Nie znaleziono strony [%s]"), {name});
  // A form that fails on the way is released by Create.
  TKvCustomForm* form = TKvCustomForm::Create(owner, link, page, list);
  forms_.append(form);
  return form;
}

// The two searches are independent. For "Orders" the first one activates a tab named "TAB_ORDERS"
// and does not affect the result; the second finds a form by its object name, even a modal one
// that has no tab.
TKvCustomForm* TKvPanelFactory::FindOpenForm(const QString& name, bool activate) {
  if (activate)
    if (QTabWidget* host = pageHost())
      for (int i = 0; i < host->count(); ++i)
        if (QWidget* tab = host->widget(i))
          if (TabName(tab).compare(QStringLiteral("TAB_") + name, Qt::CaseInsensitive) == 0) {
            host->setCurrentIndex(i);
            break;
          }
  for (const auto& f : forms_)
    if (f && f->objectName().compare(name, Qt::CaseInsensitive) == 0) return f.data();
  return nullptr;
}

void TKvPanelFactory::DockFormInPageControl(QWidget* form, QTabWidget* pages) {
  if (!form || !pages) return;
  // The form is the tab's page; the tab carries the name "TAB_" + form name.
  form->setProperty(kTabNameProperty, QStringLiteral("TAB_") + form->objectName());
  // The form may have been a window of its own; it has to lose its parent and window flags before
  // it can be embedded as a tab page.
  form->setParent(nullptr);
  form->setWindowFlags(Qt::Widget);
  form->setVisible(false);  // shown below, once on its tab
  const int index = pages->addTab(form, form->windowIcon(), form->windowTitle());
  form->setVisible(true);
  // A form that hid itself while being shown keeps its tab in the background and does not take the
  // focus.
  if (!form->isHidden()) {
    pages->setCurrentIndex(index);
    QWidget* target = form->focusProxy() ? form->focusProxy() : form;
    // The focus chain runs through the whole window, so the next widget may lie outside the form
    // and must then be left alone.
    if (QWidget* first = target->nextInFocusChain(); first && form->isAncestorOf(first) && first->isEnabled())
      first->setFocus(Qt::OtherFocusReason);
  }
}

QString TKvPanelFactory::TabName(const QWidget* tab) {
  if (!tab) return {};
  const QVariant v = tab->property(kTabNameProperty);
  // A tab that was not docked by DockFormInPageControl lacks the property and goes by its object
  // name.
  return v.isValid() ? v.toString() : tab->objectName();
}

void TKvPanelFactory::ShowDocked(TKvCustomForm* form) {
  QTabWidget* host = pageHost();
  if (!host) {
    // No main window to dock into: the form shows on its own.
    form->show();
    return;
  }
  DockFormInPageControl(form, host);
}

// The weak pointer covers a form that is deleted while it is open. deleteLater waits for the event
// loop, so the caller can still read the form right after the return.
int TKvPanelFactory::ShowFormModal(TKvCustomForm* form, QWidget* parent) {
  QPointer<TKvCustomForm> f(form);
  int result = mrCancel;
  try {
    result = ShowModalForParent(form, parent);
  } catch (...) {
    // The form stays hidden and is released.
    if (f) f->deleteLater();
    throw;
  }
  if (f) f->deleteLater();  // after the caller read its result
  return result;
}

int TKvPanelFactory::ShowApplicationModal(TKvCustomForm* form) {
  QPointer<TKvCustomForm> f(form);
  const int result = form->showModal();
  if (f) f->deleteLater();
  return result;
}

// The link matters only for the LinkSource parent. Both modal branches return after the form has
// closed, the docked one at once.
QWidget* TKvPanelFactory::showBy(TKvCustomForm* form, const KvPageShowing& showing, TKvCustomPageLink* link) {
  switch (showing.how) {
    case KvPageShowing::Docked:
      ShowDocked(form);
      return form;
    case KvPageShowing::ApplicationModal:
      ShowApplicationModal(form);
      return form;
    case KvPageShowing::FormModal: break;
  }
  QWidget* parent = nullptr;
  switch (showing.parent) {
    case KvPageShowing::ActiveWindow: parent = QApplication::activeWindow(); break;
    case KvPageShowing::ActivePageForm: parent = activePageForm(); break;
    case KvPageShowing::LinkSource:
      if (link && link->SourceForm())
        parent = link->SourceForm();
      else if (MainForm() && QApplication::activeWindow() == MainForm())
        parent = activePageForm() ? activePageForm() : MainForm();
      else
        parent = QApplication::activeWindow();
      break;
    case KvPageShowing::NoParent: break;
  }
  ShowFormModal(form, parent);
  return form;
}

QWidget* TKvPanelFactory::OpenPage(const QString& pageName) {
  TKvCustomForm* form = CreatePageForm(pageName, nullptr, nullptr, nullptr);
  return showBy(form, KvPageShowingTables::ByPage(form->Docked(), activeWindowKind()), nullptr);
}

QWidget* TKvPanelFactory::OpenPage(TKvCustomPageLink* link, const QList<int>&) {
  if (!link) return nullptr;
  // An open form is returned as it stands, so the link's kind and modal type have no influence on
  // it.
  if (!link->OpenInNewPage())
    if (TKvCustomForm* open = FindOpenForm(link->Page(), true)) return open;
  TKvCustomForm* form = CreatePageForm(link->Page(), link, nullptr, nullptr);
  const auto* modal = qobject_cast<TKvModalPageLink*>(link);
  // For a link that is no TKvModalPageLink, mtMainForm is only a filler: ByLink returns on the
  // Docked kind before reading it.
  const KvPageShowing showing =
      KvPageShowingTables::ByLink(modal ? KvLinkKind::Modal : KvLinkKind::Docked,
                                  modal ? modal->ModalType() : mtMainForm, form->Docked());
  return showBy(form, showing, link);
}

// A null result means that the page was already open; an unknown page raises an error in
// CreatePageForm instead.
QWidget* TKvPanelFactory::OpenPage(const QString& pageName, TKvModalType modalType, const KvDatasetQueryList* list) {
  if (FindOpenForm(pageName, true)) return nullptr;
  TKvCustomForm* form = CreatePageForm(pageName, nullptr, nullptr, list);
  return showBy(form, KvPageShowingTables::ByModalType(modalType, form->Docked()), nullptr);
}

// The form is not added to forms_ here. Without a page host nothing is docked and the form comes
// back unchanged.
QWidget* TKvPanelFactory::OpenPage(QWidget* form) {
  DockFormInPageControl(form, pageHost());
  return form;
}

namespace {

// Keeps no state of its own, since each call goes to the factory that PanelFactory returns.
class KvPanelFactoryOpener : public IKvPageOpener {
 public:
  QWidget* OpenPage(TKvCustomPageLink* link) override { return PanelFactory()->OpenPage(link, {}); }
  QWidget* OpenPageByName(const QString& pageName) override { return PanelFactory()->OpenPage(pageName); }
  QWidget* OpenForm(QWidget* form) override {
    return PanelFactory()->MainForm() ? PanelFactory()->OpenPage(form) : nullptr;
  }
  QWidget* MainForm() override { return PanelFactory()->MainForm(); }
};

}  // namespace

std::unique_ptr<IKvPageOpener> TKvPanelFactory::Opener() { return std::make_unique<KvPanelFactoryOpener>(); }

TKvPanelFactory* PanelFactory() {
  // The local static is initialised once, even with several threads, and the object is not
  // destroyed at exit, so late calls still find it.
  static auto* factory = new TKvPanelFactory();  // to the end of the program
  return factory;
}
