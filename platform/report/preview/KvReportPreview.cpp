/*
 * Shows prepared pages stacked in one scrollable column, with zoom, page navigation and text
 * search. The canvas turns page sizes in millimetres into pixels with a single scale, and the same
 * page rectangles serve painting, the scroll ranges and finding the current page. The widget holds
 * the report, the zoom and the last hit, and the canvas reads report and zoom through its back
 * pointer. After a new report or zoom the scroll ranges must be set before scrolling to a page,
 * because a scroll bar clamps values to its range.
 */
#include "platform/report/preview/KvReportPreview.h"

#include "platform/base/KvUiService.h"
#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/output/KvPagePainter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
constexpr int kGap = 10;  // pixels around and between pages
}

class KvPreviewCanvas : public QAbstractScrollArea {
 public:
  explicit KvPreviewCanvas(KvReportPreview* owner) : QAbstractScrollArea(owner), p_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
  }

  // Pixels per millimetre at the current zoom.
  double scale() const {
    const KvPreparedReport* r = p_->report_.get();
    const double screen = logicalDpiX() / 25.4;
    if (!r || r->pages.isEmpty()) return screen * p_->percent_ / 100;
    geometry();
    const double w = maxWidth_, h = maxHeight_;
    // At least 50 pixels are assumed, so the scale stays positive in a tiny viewport. With 820 x
    // 600 pixels and pages of 200 x 290 mm, page width gives 800 / 200 = 4 and whole page min(4,
    // 580 / 290) = 2.
    const double vw = std::max(50, viewport()->width() - 2 * kGap), vh = std::max(50, viewport()->height() - 2 * kGap);
    switch (p_->mode_) {
      case KvReportPreview::zmPageWidth: return vw / w;
      case KvReportPreview::zmWholePage: return std::min(vw / w, vh / h);
      case KvReportPreview::zmPercent: break;
    }
    return screen * p_->percent_ / 100;
  }

  QRectF pageRect(int i) const { return pageRect(i, scale()); }
  QRectF pageRect(int i, double s) const {
    const KvPreparedReport* r = p_->report_.get();
    geometry();
    // Gaps keep their pixel size at every zoom; only the heights scale. With i = 2 after two pages
    // of 297 mm at scale 2, the top is 30 + 594 * 2 = 1218.
    const double y = kGap * (i + 1) + heightBefore_[i] * s;
    const KvPreparedPage& pg = r->pages[i];
    // Centres a page narrower than the viewport; a wider one starts at the gap, so that its left
    // edge can be scrolled to.
    const double x = std::max<double>(kGap, (viewport()->width() - pg.width * s) / 2);
    return QRectF(x, y, pg.width * s, pg.height * s);
  }

  void updateScroll() {
    const KvPreparedReport* r = p_->report_.get();
    if (!r || r->pages.isEmpty()) {
      verticalScrollBar()->setRange(0, 0);
      horizontalScrollBar()->setRange(0, 0);
      return;
    }
    const double s = scale();
    const QRectF last = pageRect(r->pageCount() - 1, s);
    const double w = maxWidth_ * s;
    // A range is the content size less the viewport, and 0 when everything fits.
    verticalScrollBar()->setRange(0, std::max(0, int(last.bottom() + kGap) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, int(w + 2 * kGap) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
  }

  int pageAt(int y) const {
    const KvPreparedReport* r = p_->report_.get();
    if (!r || r->pages.isEmpty()) return 0;
    const double s = scale();
    // Page bottoms grow with the page number: the first below y.
    int lo = 0, hi = r->pageCount() - 1;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      // Half of the gap below a page still counts as that page. A y below the last page gives the
      // last page.
      if (pageRect(mid, s).bottom() + kGap / 2.0 > y) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }

  void showPage(int i) {
    // Leaves the gap above the page in view. The explicit update is needed because setting an
    // unchanged scroll value repaints nothing, yet the highlight may have moved on the same page.
    verticalScrollBar()->setValue(int(pageRect(i).top()) - kGap);
    viewport()->update();
  }

  // A new report (perhaps at the address of the old one).
  void forgetGeometry() { geometryOf_ = nullptr; }

  QList<int> painted;
  QRectF highlight;  // mm on hitPage
  int highlightPage = -1;

 protected:
  void paintEvent(QPaintEvent*) override {
    painted.clear();
    const KvPreparedReport* r = p_->report_.get();
    if (!r) return;
    QPainter painter(viewport());
    const double s = scale();
    const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
    const QRectF view(dx, dy, viewport()->width(), viewport()->height());
    for (int i = pageAt(dy); i < r->pageCount(); ++i) {
      const QRectF rect = pageRect(i, s);
      if (rect.top() > view.bottom()) break;
      if (!rect.intersects(view)) continue;
      painted << i;
      painter.save();
      // Puts the origin at the page's top left, so the page and the highlight are drawn in page
      // coordinates; restore() undoes it for the next page.
      painter.translate(rect.left() - dx, rect.top() - dy);
      painter.fillRect(QRectF(0, 0, rect.width(), rect.height()), Qt::white);
      painter.setRenderHint(QPainter::Antialiasing);
      KvPagePainter::paint(painter, r->pages[i], s);
      if (i == highlightPage)
        painter.fillRect(QRectF(highlight.x() * s, highlight.y() * s, highlight.width() * s, highlight.height() * s),
                         QColor(255, 255, 0, 90));
      painter.restore();
    }
  }
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    updateScroll();
  }
  // Replaces the base handling: painting reads the scroll values itself, so a repaint is enough.
  // The status follows here too, since the user may scroll into another page.
  void scrollContentsBy(int, int) override {
    viewport()->update();
    p_->updateStatus();
  }
  void wheelEvent(QWheelEvent* e) override {
    if (e->modifiers() & Qt::ControlModifier) {
      if (e->angleDelta().y() > 0) p_->zoomIn();
      else if (e->angleDelta().y() < 0) p_->zoomOut();
      e->accept();
      return;
    }
    QAbstractScrollArea::wheelEvent(e);
  }
  // The canvas holds the focus as the preview's focus proxy, so its keys are handed to the
  // preview.
  void keyPressEvent(QKeyEvent* e) override { p_->keyPressEvent(e); }

 private:
  // Sizes of the pages shown, worked out once per report.
  void geometry() const {
    const KvPreparedReport* r = p_->report_.get();
    // The cache holds while pointer and page count match. The heights have one entry more than
    // there are pages: 297 and 210 mm give 0, 297, 507.
    if (r == geometryOf_ && r && int(heightBefore_.size()) == r->pageCount() + 1) return;
    geometryOf_ = r;
    heightBefore_.assign(1, 0.0);
    maxWidth_ = maxHeight_ = 0;
    if (!r) return;
    for (const KvPreparedPage& pg : r->pages) {
      heightBefore_.push_back(heightBefore_.back() + pg.height);
      maxWidth_ = std::max(maxWidth_, pg.width);
      maxHeight_ = std::max(maxHeight_, pg.height);
    }
  }

  KvReportPreview* p_;
  mutable const KvPreparedReport* geometryOf_ = nullptr;
  mutable std::vector<double> heightBefore_;  // millimetres of the pages above each page
  mutable double maxWidth_ = 0, maxHeight_ = 0;
};

KvReportPreview::KvReportPreview(QWidget* parent)
    : QWidget(parent), canvas_(new KvPreviewCanvas(this)), findEdit_(new QLineEdit(this)), status_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(canvas_, 1);
  layout->addWidget(findEdit_);
  layout->addWidget(status_);
  findEdit_->hide();
  findEdit_->setPlaceholderText(QStringLiteral("Szukaj"));
  connect(findEdit_, &QLineEdit::returnPressed, this, [this] {
    // Enter searches anew from the current page, even for the same text; F3 is what moves on from
    // the last hit.
    hitPage_ = -1;
    hitItem_ = -1;
    find(findEdit_->text());
  });
  setFocusProxy(canvas_);
  updateStatus();
}

KvReportPreview::~KvReportPreview() = default;

QWidget* KvReportPreview::canvas() const { return canvas_; }

void KvReportPreview::setReport(std::shared_ptr<const KvPreparedReport> report) {
  report_ = std::move(report);
  // The cached sizes must go before updateScroll() measures the new pages.
  canvas_->forgetGeometry();
  hitPage_ = hitItem_ = -1;
  canvas_->highlightPage = -1;
  canvas_->updateScroll();
  canvas_->verticalScrollBar()->setValue(0);
  canvas_->viewport()->update();
  updateStatus();
}

void KvReportPreview::setZoomMode(ZoomMode mode) {
  // Read before the zoom changes, since the page at a scroll position depends on the scale.
  const int page = currentPage();
  if (mode != zmPercent) mode_ = mode;
  else {
    // Freezes the zoom now in effect, so leaving page width at 130 % stays at 130 %. It must come
    // before the mode changes, as zoom() would then answer from the old percentage.
    percent_ = zoom();
    mode_ = zmPercent;
  }
  canvas_->updateScroll();
  setCurrentPage(page);
}

// Inverse of the percentage step in scale(): at 96 dpi, 100 % is about 3.78 pixels per millimetre.
double KvReportPreview::zoom() const { return canvas_->scale() / (canvas_->logicalDpiX() / 25.4) * 100; }

void KvReportPreview::setZoom(double percent) {
  const int page = currentPage();
  percent_ = std::clamp(percent, 10.0, 800.0);
  mode_ = zmPercent;
  canvas_->updateScroll();
  setCurrentPage(page);
}

// Steps start from the effective zoom, also in the fitting modes, and setZoom() switches to a
// percentage and clamps: 700 % goes to 800 %, not 875 %.
void KvReportPreview::zoomIn() { setZoom(zoom() * 1.25); }
void KvReportPreview::zoomOut() { setZoom(zoom() / 1.25); }

int KvReportPreview::pageCount() const { return report_ ? report_->pageCount() : 0; }

int KvReportPreview::currentPage() const {
  if (!pageCount()) return 0;
  // Adds back the gap that showPage() subtracts, so the answer is the page at the top of the view.
  return canvas_->pageAt(canvas_->verticalScrollBar()->value() + kGap);
}

void KvReportPreview::setCurrentPage(int page) {
  if (!pageCount()) return;
  // Clamping lets the key handler pass the current page plus or minus one without checking the
  // ends.
  page = std::clamp(page, 0, pageCount() - 1);
  canvas_->showPage(page);
  updateStatus();
}

QString KvReportPreview::pageText() const {
  return QStringLiteral("Strona %1 z %2").arg(pageCount() ? currentPage() + 1 : 0).arg(pageCount());
}

void KvReportPreview::updateStatus() {
  const QString text = pageText();
  // The label's text doubles as the record of the last state, so scrolling within a page emits
  // nothing. A new report showing the same page number and count emits nothing either.
  if (status_->text() != text) {
    status_->setText(text);
    emit currentPageChanged(currentPage());
  }
}

QList<int> KvReportPreview::paintedPages() const { return canvas_->painted; }

void KvReportPreview::startFind() {
  findEdit_->show();
  findEdit_->setFocus();
  findEdit_->selectAll();
}

bool KvReportPreview::find(const QString& text) {
  if (text != findText_) hitPage_ = hitItem_ = -1;
  findText_ = text;
  return findNext();
}

bool KvReportPreview::findNext() {
  if (!report_ || findText_.isEmpty()) return false;
  // Without a hit the search starts at the first item of the current page, otherwise just after
  // the last hit. It runs to the end of the report and does not wrap round.
  int page = hitPage_ < 0 ? currentPage() : hitPage_;
  int item = hitPage_ < 0 ? 0 : hitItem_ + 1;
  for (; page < report_->pageCount(); ++page, item = 0) {
    const auto& items = report_->pages[page].items;
    for (; item < items.size(); ++item)
      if (items[item].kind == KvPrimitive::Text && items[item].text.contains(findText_, Qt::CaseInsensitive)) {
        hitPage_ = page;
        hitItem_ = item;
        canvas_->highlightPage = page;
        canvas_->highlight = items[item].box;
        setCurrentPage(page);
        return true;
      }
  }
  KvUiService::instance().messageDialog(QStringLiteral("Nie znaleziono tekstu"), mtInformation, kvButtons({mbOK}), mbOK);
  return false;
}

void KvReportPreview::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_PageDown: setCurrentPage(currentPage() + 1); return;
    case Qt::Key_PageUp: setCurrentPage(currentPage() - 1); return;
    case Qt::Key_Home: setCurrentPage(0); return;
    case Qt::Key_End: setCurrentPage(pageCount() - 1); return;
    // With nothing searched for yet, F3 opens the search field. The cast gives both branches the
    // type void.
    case Qt::Key_F3: findText_.isEmpty() ? startFind() : void(findNext()); return;
    case Qt::Key_Plus:
    // Plus often shares its key with the equals sign, so Ctrl works there without Shift.
    case Qt::Key_Equal:
      if (ctrl) return zoomIn();
      break;
    case Qt::Key_Minus:
      if (ctrl) return zoomOut();
      break;
    case Qt::Key_F:
      if (ctrl) return startFind();
      break;
    default: break;
  }
  QWidget::keyPressEvent(e);
}
