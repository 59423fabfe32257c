#pragma once

#include <QtGui/QIcon>
#include <QtWidgets/QLabel>

// The caption of a layout item: text with an optional image before it.
class KvCaptionLabel : public QLabel {
  Q_OBJECT
public:
  explicit KvCaptionLabel(QWidget *parent = nullptr);

  void setIcon(const QIcon &icon);
  QIcon icon() const { return m_icon; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *e) override;

private:
  int iconExtent() const;
  QIcon m_icon;
};
