/*
 * Builds a bar of record buttons with a position label for a grid view. A click goes through
 * press, which moves the view's focus or calls the dataset, and then through updateState, which
 * derives the enabled buttons and the label from the view, controller and dataset. Visibility is
 * kept apart from that: it is chosen by the owner and not touched by updateState. Two free
 * functions set up a view's navigator and find panel.
 */
#include "platform/widgets/grid/KvGridNavigator.h"

#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace {
struct ButtonSpec {
  const char* text;
  const char* hint;
  const char* name;
};
// The order must match the Button enum: the constructor uses one index for the text, the stored
// button and the value passed to press. An entry in the wrong place would show one action and
// carry out another.
const ButtonSpec kSpecs[] = {
    {"|◀", "Pierwszy", "First"}, {"◀", "Poprzedni", "Prior"}, {"▶", "Następny", "Next"}, {"▶|", "Ostatni", "Last"},
    {"+", "Dołącz", "Append"},   {"⊕", "Wstaw", "Insert"},     {"−", "Usuń", "Delete"},   {"✎", "Edytuj", "Edit"},
    {"✓", "Zapisz", "Post"},     {"✗", "Anuluj", "Cancel"},    {"⟳", "Odśwież", "Refresh"}, {"▾", "Filtr", "Filter"},
};
}  // namespace

KvGridNavigator::KvGridNavigator(KvGridTableView* view) : QWidget(view), m_view(view) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 1, 2, 1);
  l->setSpacing(1);
  for (int i = 0; i < ButtonCount; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(kSpecs[i].text));
    b->setToolTip(QString::fromUtf8(kSpecs[i].hint));
    b->setObjectName(QString::fromLatin1(kSpecs[i].name));
    b->setAutoRaise(true);
    // A click leaves the keyboard focus in the grid, so the user can go on typing there.
    b->setFocusPolicy(Qt::NoFocus);
    // The index is captured by value; the loop variable is gone by the time of a click.
    connect(b, &QToolButton::clicked, this, [this, i] { press(static_cast<Button>(i)); });
    l->addWidget(b);
    m_buttons[static_cast<size_t>(i)] = b;
    // The platform's defaults: the moving buttons and the editing ones show.
    m_visible[static_cast<size_t>(i)] = i != Filter && i != Refresh;
    b->setVisible(m_visible[static_cast<size_t>(i)]);
  }
  m_info = new QLabel(this);
  m_info->setObjectName(QStringLiteral("navigatorInfo"));
  l->addWidget(m_info);
  l->addStretch(1);
}

void KvGridNavigator::setButtonVisible(Button b, bool visible) {
  m_visible[static_cast<size_t>(b)] = visible;
  m_buttons[static_cast<size_t>(b)]->setVisible(visible);
}

bool KvGridNavigator::buttonVisible(Button b) const { return m_visible[static_cast<size_t>(b)]; }
// isHidden() tells what was asked for, whereas isVisible() would be false as long as a parent is
// not on screen.
bool KvGridNavigator::infoVisible() const { return !m_info->isHidden(); }
void KvGridNavigator::setInfoVisible(bool visible) { m_info->setVisible(visible); }

// Works from the present state alone and keeps nothing between calls, so it has to be called again
// after changes made outside press.
void KvGridNavigator::updateState() {
  KvGridDataController* c = m_view->controller();
  KvDataSet* ds = c->dataSet();
  const bool active = ds && ds->active();
  const bool editing = active && (ds->state() == dsEdit || ds->state() == dsInsert);
  const bool canModify = active && ds->canModify();
  const int row = m_view->focusedRow();
  m_buttons[First]->setEnabled(active && row > 0);
  m_buttons[Prior]->setEnabled(active && row > 0);
  // Without a focused row (-1) Next is enabled when there are rows, and press then goes to row 0.
  // In an empty grid -1 < -1 fails, so it is disabled.
  m_buttons[Next]->setEnabled(active && row < c->rowCount() - 1);
  m_buttons[Last]->setEnabled(active && row < c->rowCount() - 1);
  m_buttons[Append]->setEnabled(canModify && !editing);
  m_buttons[Insert]->setEnabled(canModify && !editing);
  // A group row has no store row, hence no record to delete or edit.
  m_buttons[Delete]->setEnabled(canModify && !editing && c->storeRow(row) >= 0);
  m_buttons[Edit]->setEnabled(canModify && !editing && c->storeRow(row) >= 0);
  m_buttons[Post]->setEnabled(editing);
  m_buttons[Cancel]->setEnabled(editing);
  m_buttons[Refresh]->setEnabled(active);
  const QString text = m_view->navigatorText();  // "i z n"
  // Splits at spaces and skips the middle word: "3 z 120" gives index "3" and count "120". With
  // the mask "[RecordIndex] z [RecordCount]" the label again reads "3 z 120"; other masks may
  // arrange the two freely.
  const QString index = text.section(QLatin1Char(' '), 0, 0), count = text.section(QLatin1Char(' '), 2, 2);
  QString shown = m_mask;
  shown.replace(QStringLiteral("[RecordIndex]"), index).replace(QStringLiteral("[RecordCount]"), count);
  m_info->setText(shown);
}

void KvGridNavigator::press(Button b) {
  KvGridDataController* c = m_view->controller();
  KvDataSet* ds = c->dataSet();
  // Without an open dataset no button does anything, Filter included.
  if (!ds || !ds->active()) return;
  const int row = m_view->focusedRow();
  switch (b) {
    case First: m_view->setFocusedCell(0, m_view->focusedColumn()); break;
    // Limited to row 0, which is also where it goes when no row is focused.
    case Prior: m_view->setFocusedCell(std::max(0, row - 1), m_view->focusedColumn()); break;
    case Next: m_view->setFocusedCell(std::min(c->rowCount() - 1, row + 1), m_view->focusedColumn()); break;
    case Last:
      // Rows may be loaded in portions, so they are all fetched first; otherwise the focus would
      // land on the last row loaded so far. The row count is read again afterwards.
      c->fetchAll();
      m_view->setFocusedCell(c->rowCount() - 1, m_view->focusedColumn());
      break;
    case Append: ds->append(); break;
    case Insert: ds->insert(); break;
    case Delete:
      // The question is put only when a handler is set; without one the record is deleted at once.
      if (!m_view->OnConfirm || m_view->OnConfirm(QStringLiteral("Czy usunąć rekord?"))) ds->deleteRecord();
      break;
    case Edit: ds->edit(); break;
    case Post: ds->post(); break;
    case Cancel: ds->cancel(); break;
    case Refresh: ds->refresh(); break;
    case Filter:
      if (m_view->OnFilterBuilder) m_view->OnFilterBuilder();
      break;
    case ButtonCount: break;
  }
  updateState();
}

// Changes only the navigator flag in the view's options. The navigator is asked for after
// setOptions, and when it is switched off the function returns without using the pointer.
void kvSetupGridNavigator(KvGridTableView* view, bool appending, bool inserting, bool deleting, bool editing, bool visible) {
  KvGridTableView::Options o = view->options();
  o.navigator = visible;
  view->setOptions(o);
  KvGridNavigator* n = view->navigator();
  if (!visible) return;
  n->setInfoVisible(true);
  n->setInfoMask(QStringLiteral("[RecordIndex] z [RecordCount]"));
  n->setButtonVisible(KvGridNavigator::Append, appending);
  n->setButtonVisible(KvGridNavigator::Insert, inserting);
  n->setButtonVisible(KvGridNavigator::Delete, deleting);
  n->setButtonVisible(KvGridNavigator::Edit, editing);
  // Post and Cancel are needed to finish any kind of change, so they show as soon as one of the
  // four is allowed. The moving buttons and Refresh keep their visibility.
  const bool any = appending || inserting || deleting || editing;
  n->setButtonVisible(KvGridNavigator::Post, any);
  n->setButtonVisible(KvGridNavigator::Cancel, any);
  n->setButtonVisible(KvGridNavigator::Filter, false);
}

// Uses findEdit() directly, so the view must already have its search field when this is called.
void kvSetupGridFindPanel(KvGridTableView* view) {
  view->setFindPanelDisplay(KvGridFindPanelDisplay::Manual);
  view->setFindDelay(2000);
  view->findEdit()->setPlaceholderText(QStringLiteral("Wpisz tekst do wyszukania..."));
  view->findEdit()->setClearButtonEnabled(false);
}
