#pragma once

#include <QtWidgets/QWidget>

// The painted line of a separator item, with its caption at the start.
class KvLayoutSeparatorLine : public QWidget {
  Q_OBJECT
public:
  explicit KvLayoutSeparatorLine(QWidget *parent = nullptr);
  void setOrientation(Qt::Orientation o);  // the direction of the line
  Qt::Orientation orientation() const { return m_orientation; }
  void setText(const QString &t);
  QString text() const { return m_text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  Qt::Orientation m_orientation = Qt::Horizontal;
  QString m_text;
};

class KvLayoutSplitterItem;

// The handle of a splitter item.
class KvLayoutSplitterHandle : public QWidget {
  Q_OBJECT
public:
  KvLayoutSplitterHandle(KvLayoutSplitterItem *item, QWidget *parent);
  void setOrientation(Qt::Orientation main);  // the direction siblings follow each other
  Qt::Orientation orientation() const { return m_main; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  KvLayoutSplitterItem *m_item;
  Qt::Orientation m_main = Qt::Vertical;
  QPoint m_pressPos;
  bool m_dragging = false;
};
