#pragma once
// How page links reach the windows above them. The shell registers the page
// opener (the panel factory) at start-up; tests register a fake. A page form
// that can be locked while a link opens implements IKvPageLinkSourceForm.

#include <QtCore/QObject>

#include <memory>

class QString;
class QWidget;
class TKvCustomPageLink;

class IKvPageOpener {
 public:
  virtual ~IKvPageOpener() = default;
  // Opens the link's page (an open form of it is reused unless the link says
  // OpenInNewPage) and shows it as the link's kind says; returns the form
  // (after it closed, for a modal showing; nullptr when it is gone). Errors
  // (no such page, no permission) are raised.
  virtual QWidget* OpenPage(TKvCustomPageLink* link) = 0;
  // A new form of the page named, shown as the page's own docking flag says
  // (a docked page on a new tab, an undocked one as a window); an open form
  // of it is never reused. Returns the form (after it closed, for a modal
  // showing). Errors are raised. Menu entries and start pages open this way.
  virtual QWidget* OpenPageByName(const QString& pageName) = 0;
  // Shows a ready form (a report preview) as a page; nullptr when the opener
  // does not dock forms, and the caller shows it itself.
  virtual QWidget* OpenForm(QWidget* form) { (void)form; return nullptr; }
  // The main window, or nullptr.
  virtual QWidget* MainForm() { return nullptr; }
};

class IKvPageLinkSourceForm {
 public:
  virtual ~IKvPageLinkSourceForm() = default;
  // The active editor gives up its value and the form's layout is disabled.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};
Q_DECLARE_INTERFACE(IKvPageLinkSourceForm, "{6B0E2D51-93A4-4C8E-B7F1-0A5C2E9D3B67}")

namespace KvPageOpener {
// The registered opener, or nullptr.
IKvPageOpener* Instance();
// Registers an opener (nullptr: none); returns the previous one.
std::unique_ptr<IKvPageOpener> Install(std::unique_ptr<IKvPageOpener> opener);
}  // namespace KvPageOpener
