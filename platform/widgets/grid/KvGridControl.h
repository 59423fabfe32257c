#pragma once
// The grid control: hosts the views of a grid as levels. The top level's view
// fills the control; the levels under a view are its details, shown as tabs
// on the left inside that view's detail area (one open master row at a time).

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class QTabWidget;
class QVBoxLayout;
class KvGridTableView;

class KvGridLevel {
 public:
  KvGridLevel(KvGridLevel* parent, QWidget* view, const QString& caption);
  KvGridLevel* parent() const { return m_parent; }
  QWidget* view() const { return m_view; }
  QString caption() const { return m_caption; }
  void setCaption(const QString& c) { m_caption = c; }
  const std::vector<std::unique_ptr<KvGridLevel>>& children() const { return m_children; }

 private:
  friend class KvGridControl;
  KvGridLevel* m_parent;
  QPointer<QWidget> m_view;
  QString m_caption;
  std::vector<std::unique_ptr<KvGridLevel>> m_children;
  QTabWidget* m_detailTabs = nullptr;  // tabs of the children in the parent's detail area
};

class KvGridControl : public QWidget {
  Q_OBJECT
 public:
  explicit KvGridControl(QWidget* parent = nullptr);
  ~KvGridControl() override;

  // The top level (its view fills the control); a level under `parent`
  // shows in the parent view's detail area. The control takes the view.
  KvGridLevel* addLevel(QWidget* view, KvGridLevel* parent = nullptr, const QString& caption = {});
  const std::vector<std::unique_ptr<KvGridLevel>>& levels() const { return m_levels; }
  KvGridLevel* levelOf(const QWidget* view) const;
  // Every view of the control, levels in order.
  QList<QWidget*> views() const;
  // The view that has or last had the focus (the top view at first).
  QWidget* activeView() const;

 private:
  KvGridLevel* find(const std::vector<std::unique_ptr<KvGridLevel>>& list, const QWidget* view) const;
  QVBoxLayout* m_layout;
  std::vector<std::unique_ptr<KvGridLevel>> m_levels;
  QPointer<QWidget> m_active;
  QMetaObject::Connection m_focusWatch;
};
