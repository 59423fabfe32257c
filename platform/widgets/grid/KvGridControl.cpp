/*
 * Builds a tree of levels and places their views: a top view goes into the control's layout, while
 * a detail view becomes a tab in its master table's detail area. The levels belong to the tree,
 * and the views are reached through guarded pointers that turn null when a view is destroyed. A
 * focus watch walks the same tree to remember which view is active, so it is cut off before the
 * tree goes.
 */
#include "platform/widgets/grid/KvGridControl.h"

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>

KvGridLevel::KvGridLevel(KvGridLevel* parent, QWidget* view, const QString& caption)
    : m_parent(parent), m_view(view), m_caption(caption) {}

KvGridControl::KvGridControl(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  // The loop runs on after a match, and views() lists a master before its details, so the
  // innermost view around the focus wins. A null now, when focus goes nowhere, keeps the last
  // active view.
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QWidget* v : views())
      if (now && (now == v || v->isAncestorOf(now))) m_active = v;
  });
}

KvGridControl::~KvGridControl() {
  // The widget's own teardown moves the focus: nothing may look at the levels then.
  disconnect(m_focusWatch);
}

KvGridLevel* KvGridControl::addLevel(QWidget* view, KvGridLevel* parent, const QString& caption) {
  auto level = std::make_unique<KvGridLevel>(parent, view, caption);
  KvGridLevel* l = level.get();
  if (!parent) {
    m_levels.push_back(std::move(level));
    view->setParent(this);
    m_layout->addWidget(view);
    if (!m_active) m_active = view;
    return l;
  }
  // A detail view is not made active here; only a top view becomes the starting one.
  parent->m_children.push_back(std::move(level));
  if (!parent->m_detailTabs) {
    parent->m_detailTabs = new QTabWidget;
    parent->m_detailTabs->setTabPosition(QTabWidget::West);
    if (auto* table = qobject_cast<KvGridTableView*>(parent->view())) {
      table->setDetailWidget(parent->m_detailTabs);
      // The details of an open row proved empty when no detail table shows a row.
      if (!table->OnDetailEmpty)
        table->OnDetailEmpty = [parent] {
          for (const auto& child : parent->m_children) {
            auto* t = qobject_cast<KvGridTableView*>(child->view());
            if (!t || t->controller()->dataRowCount() > 0) return false;  // a chart or rows: not empty
          }
          return true;
        };
    }
  }
  parent->m_detailTabs->addTab(view, caption);
  return l;
}

KvGridLevel* KvGridControl::find(const std::vector<std::unique_ptr<KvGridLevel>>& list, const QWidget* view) const {
  for (const auto& l : list) {
    if (l->view() == view) return l.get();
    if (KvGridLevel* c = find(l->m_children, view)) return c;
  }
  return nullptr;
}

KvGridLevel* KvGridControl::levelOf(const QWidget* view) const { return find(m_levels, view); }

QList<QWidget*> KvGridControl::views() const {
  QList<QWidget*> out;
  std::function<void(const std::vector<std::unique_ptr<KvGridLevel>>&)> walk = [&](const auto& list) {
    for (const auto& l : list) {
      // A destroyed view is skipped, but the levels under it are still visited.
      if (l->view()) out << l->view();
      walk(l->m_children);
    }
  };
  walk(m_levels);
  return out;
}

QWidget* KvGridControl::activeView() const { return m_active ? m_active.data() : (m_levels.empty() ? nullptr : m_levels.front()->view()); }
