/*
 * Supplies page links with a small data set, target forms and an opener, and records what is asked
 * of them. Forms are kept by page name and handed out again unless the link wants a new page.
 */
#include "PageLinkFakes.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "platform/db/dataset/KvField.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

FakeProvider::FakeProvider() {
  data.addFieldDef(QStringLiteral("ID"), ftInteger);
  data.addFieldDef(QStringLiteral("NAME"), ftString, 20);
  data.addFieldDef(QStringLiteral("KIND"), ftInteger);
  data.open();
  data.appendRecord({7, QStringLiteral("a"), 1});
  data.appendRecord({8, QStringLiteral("b"), 2});
  data.first();
}

bool FakeTargetForm::event(QEvent* e) {
  if (e->type() == WM_KV_LOCATE_RECORD) {
    auto* posted = static_cast<KvPostedEvent*>(e);
    // An event without a payload records nothing but still counts as handled.
    if (auto info = posted->takePayload<KV_PAGE_LINK_INFORMATION>()) locates << *info;
    return true;
  }
  return QWidget::event(e);
}

QWidget* FakeOpener::OpenPage(TKvCustomPageLink* link) {
  fakeLog() << QStringLiteral("open ") + link->Page();
  opened << link;
  if (onOpen) onOpen(link);
  if (link->Page().isEmpty()) throw EKvException(QStringLiteral("Brak identyfikatora strony"));
  auto& list = forms[link->Page()];
  // Forms destroyed elsewhere leave null pointers, which must go before the first entry is reused.
  list.removeAll(nullptr);
  if (!link->OpenInNewPage() && !list.isEmpty()) return list.first();
  auto* form = new FakeTargetForm;
  form->setObjectName(link->Page());
  list << form;
  return form;
}

FakeOpener::~FakeOpener() {
  for (auto& list : forms)
    for (auto& f : list) delete f.data();
}
