#pragma once
// The system's own window messages as posted Qt events. A message numbered
// WM_USER + n on Windows is the event type QEvent::User + n here, so the
// numbers the system is known by stay recognisable. Data a message carries
// travels in a KvPostedEvent (platform/os/KvPostedEvent.h).

#include <QtCore/QEvent>

// Event type of the Windows message number `windowsNumber` (WM_USER = 1024).
constexpr QEvent::Type kvMessageEventType(int windowsNumber) {
  return static_cast<QEvent::Type>(QEvent::User + (windowsNumber - 1024));
}
// The Windows message number an event type stands for.
constexpr int kvWindowsMessageNumber(QEvent::Type type) { return static_cast<int>(type) - QEvent::User + 1024; }

// Posted by the main window to itself at the end of its first showing; starts the fibers.
constexpr QEvent::Type WM_KV_START_FIBERS = kvMessageEventType(1025);
// A report collection editor to itself: refresh the selection (wParam 0: selection
// changed, else the items changed).
constexpr QEvent::Type WM_KV_COLLECTION_DEFER_UPDATE = kvMessageEventType(1124);
// The same for the definition collection editor, which numbers it WM_APP + 104.
constexpr QEvent::Type WM_KV_COLLECTION_DEFER_UPDATE_APP = kvMessageEventType(32872);
// To a grid view's control, wObject = the view: show the in-place editor on the first column.
constexpr QEvent::Type WM_KV_SHOW_FIRST_EDITOR = kvMessageEventType(1126);
// Opens a page link later: the payload holds a copy of the link, wObject the
// source form and lObject the source provider (both may be null; a stale event,
// whose form or provider went meanwhile, is dropped). framework/ui/pagelinks/KvOpenPageLink.h.
constexpr QEvent::Type WM_KV_OPEN_PAGE_LINK = kvMessageEventType(1226);
// To a grid, vertical grid or page form, wObject = the view: re-evaluate editing.
constexpr QEvent::Type WM_KV_EDITING_CHANGED = kvMessageEventType(1227);
// To the target page form; the payload is the locate request, taken over by the receiver.
constexpr QEvent::Type WM_KV_LOCATE_RECORD = kvMessageEventType(1228);
// To a page form; the payload is the element name (QString), lParam the visible flag.
constexpr QEvent::Type WM_KV_SET_ELEMENT_VISIBLE = kvMessageEventType(1229);

static_assert(WM_KV_START_FIBERS == QEvent::User + 1);
static_assert(WM_KV_SHOW_FIRST_EDITOR == QEvent::User + 102);
static_assert(WM_KV_OPEN_PAGE_LINK == QEvent::User + 202);
static_assert(WM_KV_SET_ELEMENT_VISIBLE == QEvent::User + 205);
static_assert(WM_KV_COLLECTION_DEFER_UPDATE_APP <= QEvent::MaxUser);
