#pragma once
// The one routine that posts WM_KV_OPEN_PAGE_LINK (actions and grids call
// it), and its handling. The posted event holds a copy of the link (it does
// not depend on the source form's page copy) and weak references to the
// source form and provider; when one of those was given and is gone by the
// time the event arrives, the event is stale and is dropped.

#include <memory>

class QObject;
class QWidget;
class KvPostedEvent;
class TKvCustomPageLink;

// What the event carries besides its weak references.
struct KvOpenPageLinkRequest {
  std::unique_ptr<TKvCustomPageLink> link;
  bool hadSourceForm = false;
  bool hadSourceProvider = false;
};

// Posts the opening of `link` for the current row of `sourceProvider` from
// `sourceForm` (the link's SourceForm when nullptr). False when the link is
// null.
bool kvPostOpenPageLink(const TKvCustomPageLink* link, QObject* sourceProvider, QWidget* sourceForm = nullptr);

// Opens the link the event carries, unless the event is stale. Returns true
// when the link was opened.
bool kvHandleOpenPageLink(KvPostedEvent& event);

// The object the events are posted to (it handles them on arrival).
QObject* kvPageLinkReceiver();
