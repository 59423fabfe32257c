/*
 * Loads a PDF from memory into a scrolling multi-page view and adds page keys, zoom steps and a
 * message label over the viewport. The document reads from a buffer member, so the buffer has to
 * stay open as long as the document is. A separate copy of the bytes, set after a successful load,
 * doubles as the sign that a document is shown, and the page methods depend on it.
 */
#include "platform/widgets/pdf/KvPdfViewer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageNavigator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
}  // namespace

KvPdfViewer::KvPdfViewer(QWidget* parent)
    : QPdfView(parent), document_(new QPdfDocument(this)), message_(new QLabel(viewport())) {
  setPageMode(PageMode::MultiPage);
  setZoomMode(ZoomMode::FitToWidth);
  setDocument(document_);
  setFocusPolicy(Qt::StrongFocus);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->hide();
}

KvPdfViewer::~KvPdfViewer() {
  // The document is a child object and outlives the members, so it is detached and closed while
  // the buffer it reads from still exists.
  setDocument(nullptr);
  document_->close();
}

bool KvPdfViewer::loadBytes(const QByteArray& bytes) {
  // The document is closed before its buffer is closed and refilled, since it reads from that
  // buffer.
  document_->close();
  buffer_.close();
  bytes_.clear();
  buffer_.setData(bytes);
  buffer_.open(QIODevice::ReadOnly);
  document_->load(&buffer_);
  if (document_->status() != QPdfDocument::Status::Ready || document_->pageCount() <= 0) {
    document_->close();
    buffer_.close();
    buffer_.setData(QByteArray());
    return false;
  }
  // This must come before goToPage(), which does nothing while hasDocument() is false.
  bytes_ = bytes;
  goToPage(0);
  viewport()->update();
  return true;
}

void KvPdfViewer::clearDocument() {
  document_->close();
  buffer_.close();
  buffer_.setData(QByteArray());
  bytes_.clear();
  viewport()->update();
}

bool KvPdfViewer::hasDocument() const { return !bytes_.isEmpty(); }

int KvPdfViewer::pageCount() const { return hasDocument() ? document_->pageCount() : 0; }

int KvPdfViewer::currentPage() const { return pageNavigator()->currentPage(); }

void KvPdfViewer::goToPage(int page) {
  if (!hasDocument()) return;
  // Clamping makes a page key at either end stay on that page: with 5 pages, a request for page 5
  // becomes 4.
  page = qBound(0, page, pageCount() - 1);
  pageNavigator()->jump(page, QPointF(), pageNavigator()->currentZoom());
}

void KvPdfViewer::zoomBy(double factor) {
  const double now = zoomFactor();
  setZoomMode(ZoomMode::Custom);
  // A step in from 7.0 would give 8.75 and is held at 8.0; a step out undoes a step in while
  // neither limit is met.
  setZoomFactor(qBound(kMinZoom, now * factor, kMaxZoom));
}

void KvPdfViewer::zoomIn() { zoomBy(kZoomStep); }

void KvPdfViewer::zoomOut() { zoomBy(1.0 / kZoomStep); }

void KvPdfViewer::fitToWidth() { setZoomMode(ZoomMode::FitToWidth); }

void KvPdfViewer::setMessage(const QString& text) {
  message_->setText(text);
  message_->setVisible(!text.isEmpty());
  placeMessage();
}

// Visibility is asked relative to the viewer, so the message is reported even while the viewer
// itself is hidden.
QString KvPdfViewer::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

void KvPdfViewer::placeMessage() { message_->setGeometry(viewport()->rect().adjusted(8, 8, -8, -8)); }

void KvPdfViewer::resizeEvent(QResizeEvent* event) {
  QPdfView::resizeEvent(event);
  placeMessage();
}

void KvPdfViewer::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageDown:
      goToPage(currentPage() + 1);
      return;
    case Qt::Key_PageUp:
      goToPage(currentPage() - 1);
      return;
    case Qt::Key_Home:
      goToPage(0);
      verticalScrollBar()->setValue(0);
      return;
    case Qt::Key_End:
      goToPage(pageCount() - 1);
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      return;
    case Qt::Key_Plus:
    // Accepts the equals key too, as plus often shares it and would otherwise need Shift.
    case Qt::Key_Equal:
      if (ctrl) {
        zoomIn();
        return;
      }
      break;
    case Qt::Key_Minus:
      if (ctrl) {
        zoomOut();
        return;
      }
      break;
    case Qt::Key_0:
      if (ctrl) {
        fitToWidth();
        return;
      }
      break;
    default:
      break;
  }
  QPdfView::keyPressEvent(event);
}

void KvPdfViewer::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // One event is one step whatever its size. A purely horizontal turn changes nothing but is
    // still consumed.
    const int dy = event->angleDelta().y();
    if (dy > 0) zoomIn();
    else if (dy < 0) zoomOut();
    event->accept();
    return;
  }
  QPdfView::wheelEvent(event);
}
