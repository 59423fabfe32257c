/*
 * Filters the events of the whole application and swallows user input that is not meant for the
 * wait window. The filter is active for as long as the object lives. Without a visible window it
 * drops all such input; with one, it lets that window's input through and redirects Esc to it from
 * elsewhere.
 */
#include "platform/widgets/dialogs/KvWaitInputGate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

KvWaitInputGate::KvWaitInputGate() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

KvWaitInputGate::~KvWaitInputGate() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void KvWaitInputGate::setWindow(QWidget* window) { m_window = window; }

bool KvWaitInputGate::isUserInput(int eventType) {
  switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

bool KvWaitInputGate::insideWindow(QObject* watched) const {
  if (!m_window) return false;
  if (watched->isWidgetType()) {
    const auto* w = static_cast<QWidget*>(watched);
    return w == m_window || m_window->isAncestorOf(w);
  }
  // Qt delivers mouse and key input to the native window first and then to a widget in it, so both
  // targets have to pass.
  if (const auto* win = qobject_cast<QWindow*>(watched)) return win == m_window->windowHandle();
  return false;
}

bool KvWaitInputGate::eventFilter(QObject* watched, QEvent* event) {
  if (!isUserInput(event->type())) return false;
  // Esc is dropped here too, so an abort is possible only once the window is visible.
  if (!m_window || !m_window->isVisible()) return true;
  if (insideWindow(watched)) return false;
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      // Esc aimed at another window goes to the wait window instead.
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
      // The copy runs through the application's filters again. Its target is now the wait window,
      // so insideWindow() lets it pass to the filters behind this one, while the original is still
      // dropped below.
      QCoreApplication::sendEvent(m_window, &copy);
    }
  }
  return true;
}
