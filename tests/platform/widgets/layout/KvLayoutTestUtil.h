#pragma once

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

// A widget of a fixed preferred size, so geometry checks know what to expect.
class KvTestBox : public QWidget {
public:
  explicit KvTestBox(int w = 50, int h = 20) : m_hint(w, h) {}
  QSize sizeHint() const override { return m_hint; }
  QSize minimumSizeHint() const override { return {10, 10}; }

private:
  QSize m_hint;
};

// The rectangle of w in ref's coordinates.
inline QRect kvGeo(const QWidget *w, const QWidget *ref) { return {w->mapTo(ref, QPoint(0, 0)), w->size()}; }

// Shows a top-level widget at a fixed size and lets the layouts settle.
inline void kvShowFixed(QWidget *w, int width, int height) {
  w->setFixedSize(width, height);
  w->show();
  QApplication::processEvents();
  QApplication::processEvents();
}
