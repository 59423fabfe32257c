/*
 * Builds the wizard's header, page stack and button row, and moves between pages. Buttons, the
 * Aero arrow and the shortcuts all lead to click(), which asks the handler and then goes through
 * goBack() or goNext() to setActivePage(). That asks again, slides the page in and refreshes
 * header and buttons. The stack's current widget is the one record of the active page, while
 * pages_ gives the order; options_ holds the wanted button settings, which updateButtons()
 * combines with the position.
 */
#include "platform/widgets/wizard/KvWizardControl.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

bool gAnimations = true;

QFrame* line(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

}  // namespace

// ---- page ---------------------------------------------------------------------

KvWizardPageHeader::KvWizardPageHeader(KvWizardPage* page) : QObject(page), page_(page) {}
// The header holds no text of its own; reads and writes go to the page, so the two cannot differ.
QString KvWizardPageHeader::title() const { return page_->title(); }
void KvWizardPageHeader::setTitle(const QString& t) { page_->setTitle(t); }
QString KvWizardPageHeader::description() const { return page_->description(); }
void KvWizardPageHeader::setDescription(const QString& d) { page_->setDescription(d); }

KvWizardPage::KvWizardPage(KvWizardControl* wizard)
    : QWidget(nullptr), wizard_(wizard), header_(new KvWizardPageHeader(this)) {}

// A page that is not active just stores its text; updateHeader() shows it once the page becomes
// active.
void KvWizardPage::setTitle(const QString& t) {
  title_ = t;
  if (isActive() && wizard_->titleLabel()) wizard_->titleLabel()->setText(t);
}

void KvWizardPage::setDescription(const QString& d) {
  description_ = d;
  if (isActive() && wizard_->descriptionLabel()) {
    wizard_->descriptionLabel()->setText(d);
    wizard_->descriptionLabel()->setVisible(!d.isEmpty());
  }
}

bool KvWizardPage::isActive() const { return wizard_ && wizard_->activePage() == this; }

void KvWizardPage::setActive(bool active) {
  if (active && wizard_) wizard_->setActivePage(this);
}

// ---- control ------------------------------------------------------------------

QString KvWizardControl::defaultCaption(ButtonKind kind) {
  switch (kind) {
    case Back: return QStringLiteral("&Wstecz");
    case Next: return QStringLiteral("&Dalej");
    case Cancel: return QStringLiteral("&Anuluj");
    case Help: return QStringLiteral("&Pomoc");
    case Finish: return QStringLiteral("&Zakończ");
  }
  return {};
}

void KvWizardControl::setAnimationsEnabled(bool enabled) { gAnimations = enabled; }
bool KvWizardControl::animationsEnabled() { return gAnimations; }

KvWizardControl::KvWizardControl(QWidget* parent) : QWidget(parent) {
  // The loops over the buttons count on Back being the first kind and Finish the last, with
  // options_ and buttons_ sized to match.
  for (int k = Back; k <= Finish; ++k) options_[k].caption = defaultCaption(ButtonKind(k));

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("Header"));
  header_->setAutoFillBackground(true);
  auto* hl = new QGridLayout(header_);
  hl->setContentsMargins(16, 10, 16, 10);
  hl->setHorizontalSpacing(8);
  hl->setVerticalSpacing(4);
  aeroBack_ = new QToolButton(header_);
  aeroBack_->setArrowType(Qt::LeftArrow);
  aeroBack_->setAutoRaise(true);
  title_ = new QLabel(header_);
  title_->setObjectName(QStringLiteral("Title"));
  description_ = new QLabel(header_);
  description_->setObjectName(QStringLiteral("Description"));
  description_->setWordWrap(true);
  hl->addWidget(aeroBack_, 0, 0, Qt::AlignTop);
  hl->addWidget(title_, 0, 1);
  hl->addWidget(description_, 1, 1);
  hl->setColumnStretch(1, 1);
  box->addWidget(header_);
  separator_ = line(this);
  box->addWidget(separator_);

  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("Pages"));
  box->addWidget(stack_, 1);
  box->addWidget(line(this));

  buttonBar_ = new QWidget(this);
  buttonRow_ = new QHBoxLayout(buttonBar_);
  buttonRow_->setContentsMargins(10, 8, 10, 8);
  buttonRow_->setSpacing(6);
  box->addWidget(buttonBar_);
  for (int k = Back; k <= Finish; ++k) {
    buttons_[k] = new QPushButton(buttonBar_);
    // In a dialog an auto-default button would take Enter itself; here the shortcuts below decide
    // what Enter presses.
    buttons_[k]->setAutoDefault(false);
    connect(buttons_[k], &QPushButton::clicked, this, [this, k] { click(ButtonKind(k)); });
  }
  connect(aeroBack_, &QToolButton::clicked, this, [this] { click(Back); });

  auto key = [this](const QKeySequence& seq, std::function<void()> f) {
    auto* s = new QShortcut(seq, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, std::move(f));
  };
  auto enter = [this] {
    // Without pages the index is -1 and so is the size less one, so Enter goes to Finish, which
    // updateButtons() shows then.
    const bool last = activePageIndex() == int(pages_.size()) - 1;
    pressKey(last ? Finish : Next);
  };
  key(QKeySequence(Qt::Key_Return), enter);
  key(QKeySequence(Qt::Key_Enter), enter);
  key(QKeySequence(Qt::Key_Escape), [this] { pressKey(Cancel); });
  key(QKeySequence(Qt::Key_F1), [this] { pressKey(Help); });

  // Comes last, as it touches the labels, the header and the buttons made above; it also gives the
  // buttons their first captions.
  setViewStyle(Wizard97);
}

KvWizardControl::~KvWizardControl() {
  // The child widgets are destroyed after this body, by the base class; with the handlers cleared,
  // nothing that happens then can call out.
  onButtonClick = nullptr;
  onPageChanging = nullptr;
  onPageChanged = nullptr;
  onCustomButtonClick = nullptr;
}

void KvWizardControl::setViewStyle(ViewStyle style) {
  style_ = style;
  // Font and palette start from the control's own, so repeated style changes do not add up.
  QFont tf = font();
  QPalette hp = palette();
  if (style == Wizard97) {
    tf.setBold(true);
    hp.setColor(QPalette::Window, palette().color(QPalette::Base));
    description_->setIndent(16);
  } else {
    tf.setBold(false);
    // QFontInfo gives pixels even for a font set in points. The title takes twice the size, at
    // least 18: 12 pixels give 24, 8 give 18.
    tf.setPixelSize(qMax(18, QFontInfo(font()).pixelSize() * 2));
    description_->setIndent(0);
  }
  title_->setFont(tf);
  header_->setPalette(hp);
  separator_->setVisible(style == Wizard97);
  rebuildButtonRow();
  updateButtons();
}

void KvWizardControl::setButtonOptions(ButtonKind kind, const ButtonOptions& options) {
  options_[kind] = options;
  applyButton(kind);
  updateButtons();
}

void KvWizardControl::setImages(const QList<QIcon>& images) {
  images_ = images;
  for (int k = Back; k <= Finish; ++k) applyButton(ButtonKind(k));
  // Custom buttons carry their image number as a property, so that a new list can be applied to
  // them later.
  for (QPushButton* b : custom_) {
    const int i = b->property("kvImageIndex").toInt();
    b->setIcon(i >= 0 && i < images_.size() ? images_[i] : QIcon());
  }
}

void KvWizardControl::applyButton(ButtonKind kind) {
  const ButtonOptions& o = options_[kind];
  buttons_[kind]->setText(o.caption);
  const QIcon icon = o.imageIndex >= 0 && o.imageIndex < images_.size() ? images_[o.imageIndex] : QIcon();
  buttons_[kind]->setIcon(icon);
  if (kind == Back) aeroBack_->setToolTip(QString(o.caption).remove(QLatin1Char('&')));
}

QAbstractButton* KvWizardControl::button(ButtonKind kind) const {
  if (kind == Back && style_ == Aero) return aeroBack_;
  return buttons_[kind];
}

KvWizardPage* KvWizardControl::addPage() {
  auto* page = new KvWizardPage(this);
  pages_.append(page);
  stack_->addWidget(page);
  if (pages_.size() == 1) stack_->setCurrentWidget(page);
  updateHeader();
  updateButtons();
  return page;
}

KvWizardPage* KvWizardControl::activePage() const { return qobject_cast<KvWizardPage*>(stack_->currentWidget()); }

int KvWizardControl::activePageIndex() const { return int(pages_.indexOf(activePage())); }

bool KvWizardControl::setActivePage(KvWizardPage* page) {
  const int to = int(pages_.indexOf(page));
  const int from = activePageIndex();
  // A null or foreign page is not in the list and ends here, before the handler is asked.
  if (to < 0 || to == from) return false;
  bool allow = true;
  if (onPageChanging) onPageChanging(page, allow);
  // The handler ran in between, so the page is looked up again.
  if (!allow || !pages_.contains(page)) return false;
  slideTo(to, to > from);
  updateHeader();
  updateButtons();
  if (onPageChanged) onPageChanged();
  return true;
}

bool KvWizardControl::goBack() {
  const int i = activePageIndex();
  return i > 0 && setActivePage(pages_[i - 1]);
}

bool KvWizardControl::goNext() {
  const int i = activePageIndex();
  return i >= 0 && i + 1 < pages_.size() && setActivePage(pages_[i + 1]);
}

void KvWizardControl::click(ButtonKind kind) {
  // A handler may delete the wizard; the guard then turns null and no member is touched
  // afterwards.
  QPointer<KvWizardControl> self(this);
  bool handled = false;
  if (onButtonClick) onButtonClick(kind, handled);
  if (!self || handled) return;
  if (kind == Back) goBack();
  else if (kind == Next) goNext();
}

void KvWizardControl::pressKey(ButtonKind kind) {
  QAbstractButton* b = button(kind);
  // A key does no more than the mouse could: Esc does nothing while Cancel is hidden or disabled.
  if (b && b->isVisible() && b->isEnabled()) click(kind);
}

void KvWizardControl::slideTo(int index, bool forward) {
  // A slide still under way is jumped to its end, so its pages reach their final places and its
  // finished handler runs before the next one starts.
  if (animation_) {
    auto* running = static_cast<QAbstractAnimation*>(animation_.data());
    running->setCurrentTime(running->totalDuration());
    running->stop();
    delete running;
  }
  QWidget* from = stack_->currentWidget();
  QWidget* to = stack_->widget(index);
  if (!gAnimations || !isVisible() || !from || !to) {
    stack_->setCurrentIndex(index);
    return;
  }
  const int w = stack_->width();
  const QRect area(0, 0, w, stack_->height());
  // The new page waits one width aside. At 600 pixels, going forward, it slides from 600 to 0
  // while the old one goes from 0 to -600; going back the signs are swapped.
  to->setGeometry(area.translated(forward ? w : -w, 0));
  to->show();
  to->raise();
  auto* group = new QParallelAnimationGroup(this);
  auto* a = new QPropertyAnimation(from, "pos", group);
  a->setDuration(220);
  a->setStartValue(QPoint(0, 0));
  a->setEndValue(QPoint(forward ? -w : w, 0));
  auto* b = new QPropertyAnimation(to, "pos", group);
  b->setDuration(220);
  b->setStartValue(to->pos());
  b->setEndValue(QPoint(0, 0));
  group->addAnimation(a);
  group->addAnimation(b);
  // The old page ends one width aside, so it is put back at the origin.
  connect(group, &QAbstractAnimation::finished, this, [this, index, from] {
    stack_->setCurrentIndex(index);
    if (from) from->move(0, 0);
  });
  animation_ = group;
  group->start(QAbstractAnimation::DeleteWhenStopped);
  // setActivePage() takes header and buttons from the current page right after this returns, long
  // before the slide ends.
  stack_->setCurrentIndex(index);  // the stack knows its page at once; only the look slides
  to->show();
  // Changing the current page hides the old one, so it is shown again for the slide, with the new
  // page raised above it.
  from->show();
  from->raise();
  to->raise();
}

void KvWizardControl::updateHeader() {
  KvWizardPage* p = activePage();
  title_->setText(p ? p->title() : QString());
  description_->setText(p ? p->description() : QString());
  description_->setVisible(p && !p->description().isEmpty());
}

void KvWizardControl::updateButtons() {
  const int i = activePageIndex();
  const int n = int(pages_.size());
  // Without pages i is -1 and counts as both first and last: Back and Next are off and Finish
  // shows. With three pages, index 0 rules out Back, and index 2 rules out Next and shows Finish.
  const bool first = i <= 0;
  const bool last = n == 0 || i == n - 1;
  // Back exists twice; the style picks the one shown, and both get the same enabled state.
  buttons_[Back]->setVisible(style_ == Wizard97);
  aeroBack_->setVisible(style_ == Aero);
  buttons_[Back]->setEnabled(options_[Back].enabled && !first);
  aeroBack_->setEnabled(options_[Back].enabled && !first);
  buttons_[Next]->setEnabled(options_[Next].enabled && !last);
  buttons_[Cancel]->setVisible(options_[Cancel].visible);
  buttons_[Cancel]->setEnabled(options_[Cancel].enabled);
  buttons_[Help]->setVisible(options_[Help].visible);
  buttons_[Help]->setEnabled(options_[Help].enabled);
  buttons_[Finish]->setVisible(options_[Finish].alwaysVisible || last);
  buttons_[Finish]->setEnabled(options_[Finish].enabled);
}

void KvWizardControl::setCustomAlignment(CustomAlignment a) {
  customAlignment_ = a;
  rebuildButtonRow();
}

void KvWizardControl::beginCustomUpdate() { ++customUpdates_; }

void KvWizardControl::endCustomUpdate() {
  // Updates nest, and the row is rebuilt when the outermost one ends; an end without a begin is
  // ignored.
  if (customUpdates_ > 0 && --customUpdates_ == 0) rebuildButtonRow();
}

QPushButton* KvWizardControl::addCustomButton(const QString& caption, bool enabled, int imageIndex, bool visible) {
  auto* b = new QPushButton(caption, buttonBar_);
  b->setAutoDefault(false);
  b->setEnabled(enabled);
  b->setProperty("kvImageIndex", imageIndex);
  if (imageIndex >= 0 && imageIndex < images_.size()) b->setIcon(images_[imageIndex]);
  b->setVisible(visible);
  connect(b, &QPushButton::clicked, this, [this, b] {
    if (onCustomButtonClick) onCustomButtonClick(b);
  });
  custom_.append(b);
  if (customUpdates_ == 0) rebuildButtonRow();
  return b;
}

// Deleting a layout item leaves its widget alive: the buttons belong to buttonBar_ and are put in
// again. The stretch takes the free width, so custom buttons added before it sit at the left, and
// those added after it at the right beside the standard ones.
void KvWizardControl::rebuildButtonRow() {
  while (buttonRow_->count() > 0) delete buttonRow_->takeAt(0);
  if (customAlignment_ == CustomLeft)
    for (QPushButton* b : custom_) buttonRow_->addWidget(b);
  buttonRow_->addStretch(1);
  if (customAlignment_ == CustomRight)
    for (QPushButton* b : custom_) buttonRow_->addWidget(b);
  if (!custom_.isEmpty() && customAlignment_ == CustomRight) buttonRow_->addSpacing(12);
  // The order on screen differs from the enum: Finish stands before Cancel.
  for (ButtonKind k : {Back, Next, Finish, Cancel, Help}) buttonRow_->addWidget(buttons_[k]);
  for (int k = Back; k <= Finish; ++k) applyButton(ButtonKind(k));
}
