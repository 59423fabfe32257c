#pragma once
// Start pages: the pages the user's roles and the user open at start-up, and
// the user's own choice of them ("Uruchamiaj przy starcie"). Only pages of
// the user's client are taken.

#include <QtCore/QString>

#include <functional>

namespace KvStartPages {

// Opens the role start pages, then the user's own, through `open` (a page
// name; errors raise). A failing role page is shown as information; a
// failing own page asks whether to try again at the next start, and No
// deletes its row.
void OpenAll(const std::function<void(const QString& pageName)>& open);

// Whether the page is one of the user's role start pages (the user cannot
// change those).
bool IsRoleStartPage(int pageId);
// Whether the user starts the page himself.
bool IsUserStartPage(int pageId);
// Adds or removes the user's own start-page row.
void SetUserStartPage(int pageId, bool start);

}  // namespace KvStartPages
