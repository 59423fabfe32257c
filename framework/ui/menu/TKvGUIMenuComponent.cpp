/*
 * Gives the leaf entries of the menu their default icons and their action on opening. A page entry
 * passes its page name to the registered page opener, while a report entry first gets a form from
 * the installed previewer and then offers it to that opener. Both the opener and the previewer are
 * set from outside, so each is tested before use.
 */
#include "framework/ui/menu/TKvGUIMenuComponent.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/session/KvPermissions.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "platform/base/KvUiService.h"

#include <QtWidgets/QWidget>

namespace {
// Holds the one previewer shared by all report entries. It is built on first use, so SetPreviewer
// works however early it is called, and it stays empty until then.
TKvGUIReport::Previewer& previewer() {
  static TKvGUIReport::Previewer p;
  return p;
}
[[noreturn]] void notImplemented() { throw EKvException(QStringLiteral("Niezaimplementowane")); }
}  // namespace

int TKvGUIMenuFavorites::GetDefaultLargeIconImageIndex() const { notImplemented(); }

TKvGUIMenuCompositeBase* TKvGUIMenuComponent::Add(TKvGUIMenuCompositeBase*) { notImplemented(); }

void TKvGUIMenuComponent::Remove(TKvGUIMenuCompositeBase*) {
  throw EKvException(QStringLiteral("niezaimplementowane"));
}

int TKvGUIMenuComponent::GetDefaultIconImageIndex() const { notImplemented(); }
int TKvGUIMenuComponent::GetDefaultLargeIconImageIndex() const { notImplemented(); }


int TKvGUIMenuPage::GetDefaultIconImageIndex() const {
  if (pageName_.isEmpty()) return 160;
  // The permission name is built from the page name: page "Orders" asks for "Orders.show".
  return KvPermissions::Has(pageName_ + QStringLiteral(".show")) ? 157 : 161;
}

void TKvGUIMenuPage::Open() {
  if (pageName_.isEmpty()) {
    KvUiService::instance().showError(QStringLiteral("Nieprzypisana strona do elemenu menu"));
    return;
  }
  IKvPageOpener* opener = KvPageOpener::Instance();
  // An unassigned entry only shows a message, but a missing opener raises.
  if (!opener) throw EKvException(QStringLiteral("Nie można otworzyć strony %1").arg(pageName_));
  opener->OpenPageByName(pageName_);
}

void TKvGUIMenuPage::Assign(const QObject* source) {
  if (auto* page = qobject_cast<const TKvGUIMenuPage*>(source)) SetPageName(page->PageName());
  TKvGUIMenuComponent::Assign(source);
}

int TKvGUIReport::GetDefaultIconImageIndex() const {
  if (reportName_.isEmpty()) return 162;
  return KvPermissions::Has(reportName_ + QStringLiteral(".preview")) ? 156 : 159;
}

void TKvGUIReport::SetPreviewer(Previewer p) { previewer() = std::move(p); }

void TKvGUIReport::Open() {
  QWidget* form = nullptr;
  // Calling an empty std::function would throw, so it is tested first. No name, no previewer and
  // no form all end in the same message.
  if (!reportName_.isEmpty() && previewer()) form = previewer()(reportName_);
  if (!form) {
    KvUiService::instance().showError(QStringLiteral("Nieprzypisany raport do elemenu menu"));
    return;
  }
  IKvPageOpener* opener = KvPageOpener::Instance();
  // A null result means the opener did not take the form, so it is shown here as it is.
  if (!opener || !opener->OpenForm(form)) form->show();
}

void TKvGUIReport::Assign(const QObject* source) {
  if (auto* report = qobject_cast<const TKvGUIReport*>(source)) SetReportName(report->ReportName());
  TKvGUIMenuComponent::Assign(source);
}
