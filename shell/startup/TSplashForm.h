#pragma once
// The splash window shown while the program starts: borderless, slightly
// transparent, centred, 421 x 316, with the version in its lower-left corner.

#include <QtWidgets/QWidget>

class QLabel;

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
  QLabel* VersionLabel() const { return version_; }
  // "wersja : <version> (Build <n>)".
  static QString VersionText();

 private:
  QLabel* version_;
};
