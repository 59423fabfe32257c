#pragma once
// The panel factory: turns page names into page forms and shows them docked
// as a tab of the main window, modal to one parent window only, or modal to
// the whole application. Page links, menu entries, the main window's start
// pages and scripts call it; it is the page opener of the page links.
//
// How a new form is shown follows three tables (by the page, by the link,
// by a modal type), kept as pure functions of their inputs below.

#include "framework/core/KvTypes.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QTabWidget;
class QWidget;
class TKvCustomForm;
class TKvCustomPageLink;

using KvDatasetQueryList = QMap<QString, QString>;

// One decision of the showing tables.
struct KvPageShowing {
  enum How { Docked, FormModal, ApplicationModal };
  // Whose window a form-modal form is modal to.
  enum Parent {
    NoParent,
    ActiveWindow,          // the active window
    LinkSource,            // the link's source form, else the main window's active page form
                           // (or the main window) when it is active, else the active window
    ActivePageForm         // the main window's active page form
  };
  How how = Docked;
  Parent parent = NoParent;
  bool operator==(const KvPageShowing& o) const { return how == o.how && parent == o.parent; }
};

// What is the active window when a page opens by name.
enum class KvActiveWindow { None, MainForm, NavigationPopup, Other };

// The link kinds of the table by link.
enum class KvLinkKind { Modal, Docked };

namespace KvPageShowingTables {
KvPageShowing ByPage(bool formDocked, KvActiveWindow active);
KvPageShowing ByLink(KvLinkKind kind, KvTypes::TKvModalType modalType, bool formDocked);
KvPageShowing ByModalType(KvTypes::TKvModalType modalType, bool formDocked);
}  // namespace KvPageShowingTables

class TKvPanelFactory : public QObject, public IKvPageOpener {
  Q_OBJECT
 public:
  explicit TKvPanelFactory(QObject* parent = nullptr);
  ~TKvPanelFactory() override;

  // The main window (an IKvMainForm), or nullptr.
  void SetMainForm(QWidget* mainForm) { mainForm_ = mainForm; }
  // The one set, else the program's main window.
  QWidget* MainForm() override;
  // The window that counts as the navigation bar's pop-up (opening from it is
  // like opening from the main window).
  void SetNavigationPopup(QWidget* popup) { navigationPopup_ = popup; }

  // A new form of the page, shown as the page's docking flag says.
  QWidget* OpenPage(const QString& pageName);
  // The link's page: an open form of it unless the link says OpenInNewPage,
  // else a new one shown as the link says.
  QWidget* OpenPage(TKvCustomPageLink* link, const QList<int>& params);
  QWidget* OpenPage(TKvCustomPageLink* link) override { return OpenPage(link, {}); }
  QWidget* OpenPageByName(const QString& pageName) override { return OpenPage(pageName); }
  // A new form shown as `modalType` says, with the providers of `list`
  // opened; nullptr (and the open tab activated) when the page is open.
  QWidget* OpenPage(const QString& pageName, KvTypes::TKvModalType modalType, const KvDatasetQueryList* list);
  // Docks a ready form (a report preview) into the main window.
  QWidget* OpenPage(QWidget* form);

  // Makes the form ("Brak identyfikatora strony" without a name, "Nie
  // znaleziono strony [%s]" without such a page) and lists it in Forms.
  TKvCustomForm* CreatePageForm(const QString& name, TKvCustomPageLink* link, QWidget* owner,
                                const KvDatasetQueryList* list);
  // With `activate`, the first tab named "TAB_" + name becomes the active
  // one; the result is the first open form of that name. Both compare
  // without regard to case.
  TKvCustomForm* FindOpenForm(const QString& name, bool activate);
  // The page forms made here that still exist, in the order they were made.
  QList<TKvCustomForm*> Forms() const;

  // Puts the form on a new tab named "TAB_" + its name (the form is the
  // tab's page); a visible form's tab becomes the active one and the form
  // takes the focus.
  static void DockFormInPageControl(QWidget* form, QTabWidget* pages);
  // The name of a tab's page ("TAB_" + form name for a docked form).
  static QString TabName(const QWidget* tab);

  // The three showings (public for the main window and tests).
  void ShowDocked(TKvCustomForm* form);
  // Returns the modal result; the form is released after its caller read it.
  int ShowFormModal(TKvCustomForm* form, QWidget* parent);
  int ShowApplicationModal(TKvCustomForm* form);

  // A destroyed form leaves Forms (page forms call it as they go).
  void Forget(TKvCustomForm* form);
  // The page opener to register (it opens through this factory).
  std::unique_ptr<IKvPageOpener> Opener();

 private:
  QTabWidget* pageHost() const;
  QWidget* activePageForm() const;
  KvActiveWindow activeWindowKind() const;
  QWidget* showBy(TKvCustomForm* form, const KvPageShowing& showing, TKvCustomPageLink* link);

  QList<QPointer<TKvCustomForm>> forms_;
  QPointer<QWidget> mainForm_;
  QPointer<QWidget> navigationPopup_;
};

// The one panel factory (made on first use; the start-up wiring registers it
// as the page opener, KvShellWiring).
TKvPanelFactory* PanelFactory();
