#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KvCaptionLabel;
class KvLayoutGroup;
class QBoxLayout;
class QToolButton;

// The widget of a layout group: background, border, caption row with the expand button
// and the group buttons, and the body (the children's widget or the tab pages).
class KvLayoutGroupFrame : public QWidget {
  Q_OBJECT
public:
  KvLayoutGroupFrame(KvLayoutGroup *group, QWidget *parent);

  QWidget *body() const { return m_body; }
  void setBody(QWidget *body);
  // Applies the group's border, caption, buttons, colour, offsets and expanded state.
  void updateFrame();
  QToolButton *expandButton() const { return m_expand; }
  QToolButton *groupButton(int index) const { return m_buttons.value(index); }
  QWidget *header() const { return m_header; }

protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  bool showsHeader() const;
  void ensureHeader();
  QRect frameRect() const;
  Qt::Edges gripAt(const QPoint &p) const;

  QPointer<KvLayoutGroup> m_group;
  QBoxLayout *m_outer;
  QWidget *m_header = nullptr;
  QBoxLayout *m_headerLayout = nullptr;
  QToolButton *m_expand = nullptr;
  QList<QToolButton *> m_buttons;
  QPointer<QWidget> m_body;
  Qt::Edges m_dragEdges;
  QPoint m_dragStart;
  QSize m_dragStartSize;
};
