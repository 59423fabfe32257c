#pragma once
// A toolbar of a bar manager, shown in a dock control (which need not be in a
// QMainWindow). It lays its links out in one row; a multi-line bar starts a
// new row at a link that begins a new row (horizontal) or column (vertical).
// Links aligned right, centred or to the client are placed so; a separator
// precedes a link that begins a group.

#include "platform/widgets/bars/KvBarItemLinks.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class KvBarDockControl;
class KvBarManager;
class QBoxLayout;

class KvBar : public QObject {
  Q_OBJECT
public:
  KvBar(KvBarManager *manager, const QString &name);
  ~KvBar() override;

  KvBarManager *manager() const { return m_manager; }
  KvBarItemLinks *itemLinks() const { return m_links; }
  QString caption() const { return m_caption; }
  void setCaption(const QString &c) { m_caption = c; }

  KvBarDockControl *dockControl() const { return m_dock; }
  void dockTo(KvBarDockControl *dock);
  // The shown bar; nullptr while undocked.
  QWidget *widget() const { return m_widget; }

  bool multiLine() const { return m_multiLine; }
  void setMultiLine(bool on);
  Qt::Orientation orientation() const { return m_orientation; }
  void setOrientation(Qt::Orientation o);
  QColor color() const { return m_color; }
  void setColor(const QColor &c);
  bool useRestSpace() const { return m_useRestSpace; }
  void setUseRestSpace(bool on);
  bool wholeRow() const { return m_wholeRow; }
  void setWholeRow(bool on);
  // The user's switches (closing, customizing, quick customizing, resetting).
  bool allowClose = true, allowCustomizing = true, allowQuickCustomizing = true, allowReset = true;

  // Rebuilds the shown bar from the links.
  void rebuild();
  // The widget a link shows in the bar (after a rebuild); nullptr when hidden.
  QWidget *linkWidget(int index) const;
  // Rows of the shown bar.
  int rowCount() const { return m_rows; }

private:
  KvBarManager *m_manager;
  KvBarItemLinks *m_links;
  QString m_caption;
  QPointer<KvBarDockControl> m_dock;
  QPointer<QWidget> m_widget;
  QList<QPointer<QWidget>> m_linkWidgets;
  bool m_multiLine = false;
  Qt::Orientation m_orientation = Qt::Horizontal;
  QColor m_color;
  bool m_useRestSpace = false;
  bool m_wholeRow = true;
  int m_rows = 0;
};

// A host of docked bars, one under the other.
class KvBarDockControl : public QWidget {
  Q_OBJECT
public:
  explicit KvBarDockControl(QWidget *parent = nullptr);
  QList<KvBar *> bars() const;

private:
  friend class KvBar;
  void attach(KvBar *bar, QWidget *barWidget);
  QBoxLayout *m_box;
  QList<QPointer<KvBar>> m_bars;
};
