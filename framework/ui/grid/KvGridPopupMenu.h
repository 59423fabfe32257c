#pragma once
// The popup menu a table grid view builds for itself (copy, export, the
// list operations, the view's options) on the page's bar manager, and the
// export of a view to a file the user chooses.

class KvBarButton;
class KvGridTableView;
class KvPopupMenu;
class TKvGridDBTableView;

// The menu and the buttons whose check state follows the user's switches.
struct KvGridPopupMenuParts {
  KvPopupMenu* menu = nullptr;
  KvBarButton* storeFilter = nullptr;            // "Zapamiętaj filtr"
  KvBarButton* storeSorting = nullptr;           // "Zapamiętaj sortowanie"
  KvBarButton* showFindPanel = nullptr;          // "Pokaż panel filtrowania"
  KvBarButton* showConditionalFormatting = nullptr;
  KvBarButton* columnFilteredItemsList = nullptr;  // "Pokaż pełne filtry"
};

// Builds the view's menu on the bar manager of the page form that holds it.
// Raises "Nie utworzono PopupMenu" without a form and "Nie utworzono
// PopupMenu. Nadrzędna forma nie implementuje IKvPage" on a form that is no
// page.
KvGridPopupMenuParts CreateGridPopupMenu(TKvGridDBTableView* view);

// Exports the view (kind 0..9: xls, xlsx, html, xml, txt; even kinds all
// rows, odd kinds the selected ones) to a file the user chooses; nothing for
// a view without rows or a cancelled dialog. The xls kinds write nothing
// (no writer of that format): their menu items stay disabled.
void ExportGridView(KvGridTableView& view, int kind);
