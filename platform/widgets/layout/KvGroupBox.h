#pragma once

#include <QtWidgets/QWidget>

// A box that frames a panel under a painted caption: a light blue-grey face, the caption
// in bold black and a coloured rule under it. Children go onto panel().
class KvGroupBox : public QWidget {
  Q_OBJECT
public:
  static inline const QColor faceColor() { return QColor(240, 244, 248); }
  static inline const QColor ruleColor() { return QColor(148, 202, 207); }

  explicit KvGroupBox(QWidget *parent = nullptr);

  QWidget *panel() const { return m_panel; }
  QString caption() const { return m_caption; }
  void setCaption(const QString &caption);
  bool showCaption() const { return m_showCaption; }
  // Without a caption the panel starts at the top and no rule is drawn.
  void setShowCaption(bool show);
  // The y of the rule under the caption (in the box's coordinates).
  int ruleY() const;

protected:
  void paintEvent(QPaintEvent *) override;
  void changeEvent(QEvent *e) override;

private:
  void updateMargins();
  QWidget *m_panel;
  QString m_caption;
  bool m_showCaption = true;
};
