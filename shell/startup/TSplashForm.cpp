/*
 * Builds the splash window with a large title and two small lines at the bottom left, then centres
 * it on the primary screen. Everything is placed once, in the constructor, by pixel positions that
 * rely on the fixed size set at its start.
 */
#include "shell/startup/TSplashForm.h"

#include "KvVersion.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {
// The build number: the last part of the version, when it has four.
int buildNumber() {
  const QStringList parts = QStringLiteral(KAVRIN_VERSION).split(QLatin1Char('.'));
  return parts.size() >= 4 ? parts[3].toInt() & 0xFFFF : 0;
}
}  // namespace

QString TSplashForm::VersionText() {
  return QStringLiteral("wersja : %1 (Build %2)").arg(QStringLiteral(KAVRIN_VERSION)).arg(buildNumber());
}

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashForm"));
  setFixedSize(421, 316);
  setWindowOpacity(220.0 / 255.0);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(p);

  auto* title = new QLabel(QStringLiteral("Kavrin"), this);
  QFont big(QStringLiteral("Calibri"));
  big.setPixelSize(48);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, 100, 421, 80);

  QFont small(QStringLiteral("Calibri"));
  small.setPixelSize(9);
  version_ = new QLabel(VersionText(), this);
  version_->setObjectName(QStringLiteral("cxlblVersion"));
  version_->setFont(small);
  version_->setStyleSheet(QStringLiteral("color: #f0f0f0; background: transparent;"));
  version_->adjustSize();
  // The labels are sized before they are moved because their heights set the positions. With both
  // 12 pixels high, this one sits at 316 - 24 - 8 = 284 and the second at 296, directly below.
  version_->move(8, height() - 2 * version_->height() - 8);
  auto* second = new QLabel(QStringLiteral("Aplikacje biznesowe opisane metadanymi"), this);
  second->setFont(small);
  second->setStyleSheet(version_->styleSheet());
  second->adjustSize();
  second->move(8, height() - second->height() - 8);

  // Subtracting the window's own centre turns the screen's centre into a top-left corner. Without
  // a screen the position is left alone.
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}
