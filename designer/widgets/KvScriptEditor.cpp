/*
 * A plain text editor for scripts with line numbers, a cursor position footer, an error mark and
 * name completion. The gutter and the footer are child widgets placed in margins kept free around
 * the viewport, so their sizes and the margins must be computed alike. An error mark lives in
 * errorLine_, where 0 means none, and is drawn both in the gutter and as a band across the text
 * until the text changes. Completion asks source_ for names at each request and filters them by
 * the word before the cursor.
 */
#include "designer/widgets/KvScriptEditor.h"

#include "designer/widgets/KvPascalHighlighter.h"
#include "designer/widgets/KvScriptCompletion.h"

#include <QtCore/QStringListModel>
#include <QtGui/QFontDatabase>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

// The widget only supplies the surface. Painting goes back to the editor because the block
// geometry it needs is protected in QPlainTextEdit.
class KvScriptEditorGutter : public QWidget {
 public:
  explicit KvScriptEditorGutter(KvScriptEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName(QStringLiteral("gutter"));
  }
  QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }

 private:
  KvScriptEditor* editor_;
};

QColor KvScriptEditor::ErrorLineColor() { return QColor(255, 200, 200); }

// The gutter and footer are created before updateMargins and updateFooter run, since both use the
// footer. The font is set first because the gutter width is measured with it.
KvScriptEditor::KvScriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("scriptEditor"));
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  highlighter_ = new KvPascalHighlighter(document());
  gutter_ = new KvScriptEditorGutter(this);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("footer"));
  footer_->setContentsMargins(4, 1, 4, 1);
  footer_->setAutoFillBackground(true);

  completionModel_ = new QStringListModel(this);
  completer_ = new QCompleter(completionModel_, this);
  completer_->setWidget(this);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& name) { insertCompletion(name); });

  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateMargins(); });
  // A nonzero dy means the text scrolled, so the gutter's pixels are shifted by the same amount;
  // otherwise only the band beside the changed text is repainted.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy) gutter_->scroll(0, dy);
    else gutter_->update(0, rect.y(), gutter_->width(), rect.height());
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateFooter(); });
  // Any edit ends the error mark; colouring and selections change no text.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // The text is fetched and compared only while a mark is set, which spares ordinary typing a
    // copy of the whole script.
    if (errorLine_ && toPlainText() != markedText_) ClearError();
  });
  updateMargins();
  updateFooter();
}

KvScriptEditor::~KvScriptEditor() = default;

// Room for at least three digits keeps the text from shifting while a script is short: 9 and 999
// lines give the same width, 1000 lines make the loop count 4. The 8 pixels are padding, 4 of
// which paintGutter leaves at the right.
int KvScriptEditor::GutterWidth() const {
  int digits = 1;
  for (int max = qMax(1, blockCount()); max >= 10; max /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(digits, 3);
}

void KvScriptEditor::updateMargins() {
  setViewportMargins(GutterWidth(), 0, 0, footer_->sizeHint().height());
}

void KvScriptEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  const int footerHeight = footer_->sizeHint().height();
  gutter_->setGeometry(r.left(), r.top(), GutterWidth(), r.height() - footerHeight);
  // QRect::bottom is the last row inside the rectangle, hence the + 1. With a top of 0, a height
  // of 300 and a footer of 20, the footer starts at 280, just where the gutter ends.
  footer_->setGeometry(r.left(), r.bottom() + 1 - footerHeight, r.width(), footerHeight);
}

// Qt counts blocks and positions from 0, the footer from 1. The column counts characters, so a tab
// is one.
void KvScriptEditor::updateFooter() {
  const QTextCursor c = textCursor();
  footer_->setText(QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

void KvScriptEditor::paintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  QTextBlock block = firstVisibleBlock();
  // Adding the content offset turns document coordinates into viewport ones. They fit the gutter
  // as they are, because the top margin is 0 and both start at the same height.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int w = gutter_->width();
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible() && top + height >= event->rect().top()) {
      const int line = block.blockNumber() + 1;
      // Line numbers start at 1, so an errorLine_ of 0 matches no line.
      if (line == errorLine_) painter.fillRect(0, top, w, height, ErrorLineColor());
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(0, top, w - 4, fontMetrics().height(), Qt::AlignRight, QString::number(line));
    }
    block = block.next();
    top += height;
  }
}

// Line and column count from 1. A line below 1 means the first; one past the end changes nothing
// and leaves an earlier mark in place.
void KvScriptEditor::MarkError(int line, int col) {
  const QTextBlock block = document()->findBlockByNumber(qMax(0, line - 1));
  if (!block.isValid()) return;
  QTextCursor c(block);
  // A block's length includes its line separator, so the cursor stops at the end of the line: for
  // "abc", length 4, column 10 is bounded to 3, behind the c.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, qBound(0, col - 1, block.length() - 1));
  setTextCursor(c);
  errorLine_ = block.blockNumber() + 1;
  // Kept so that the textChanged handler can tell a real edit from a mere change of colours.
  markedText_ = toPlainText();
  updateErrorSelection();
  ensureCursorVisible();
  gutter_->update();
}

void KvScriptEditor::ClearError() {
  if (!errorLine_) return;
  // Must be reset before updateErrorSelection, which reads it to decide whether there is a band to
  // draw.
  errorLine_ = 0;
  markedText_.clear();
  updateErrorSelection();
  gutter_->update();
}

void KvScriptEditor::updateErrorSelection() {
  QList<QTextEdit::ExtraSelection> selections;
  if (errorLine_) {
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(document()->findBlockByNumber(errorLine_ - 1));
    s.format.setBackground(ErrorLineColor());
    s.format.setProperty(QTextFormat::FullWidthSelection, true);
    selections << s;
  }
  // This replaces the whole set, so passing an empty list is what removes the band. Other extra
  // selections would have to be added to this list to survive.
  setExtraSelections(selections);
}

// Keeps only the pointer, so the engine must outlive this source or be withdrawn with a null call
// first. The names are read at each request, so items added to the engine later are offered too.
void KvScriptEditor::SetCompletionEngine(const KvScriptEngine* engine) {
  if (!engine) {
    source_ = nullptr;
    return;
  }
  source_ = [engine] { return KvScriptCompletionNames(*engine); };
}

void KvScriptEditor::SetCompletionSource(std::function<QStringList()> source) { source_ = std::move(source); }

// Takes letters, digits and underscores back from the cursor and stops at anything else: after
// "x.Len" the word is "Len". What stands behind the cursor is not included.
QString KvScriptEditor::wordBeforeCursor() const {
  const QTextCursor c = textCursor();
  const QString line = c.block().text();
  int from = c.positionInBlock();
  while (from > 0 && (line[from - 1].isLetterOrNumber() || line[from - 1] == QLatin1Char('_'))) --from;
  return line.mid(from, c.positionInBlock() - from);
}

QStringList KvScriptEditor::Completions() const {
  if (!source_) return {};
  return KvScriptCompletions(source_(), wordBeforeCursor());
}

// The typed part is selected and replaced rather than extended, so the offered spelling wins:
// "wri" completed with WriteLn becomes WriteLn, not writeLn.
void KvScriptEditor::insertCompletion(const QString& name) {
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(wordBeforeCursor().size()));
  c.insertText(name);
  setTextCursor(c);
}

// A single match is inserted at once without a popup, and no match does nothing.
void KvScriptEditor::Complete() {
  const QStringList names = Completions();
  if (names.isEmpty()) return;
  if (names.size() == 1) {
    insertCompletion(names.first());
    return;
  }
  completionModel_->setStringList(names);
  // The model already holds just the matching names; the completer filters by its own prefix as
  // well, so a stale one from the last request would hide them.
  completer_->setCompletionPrefix(wordBeforeCursor());
  QRect r = cursorRect();
  // cursorRect is relative to the viewport but the popup is placed relative to the editor, so the
  // gutter's width is added.
  r.translate(viewportMargins().left(), 0);
  r.setWidth(completer_->popup()->sizeHintForColumn(0) + completer_->popup()->verticalScrollBar()->sizeHint().width());
  completer_->complete(r);
}

// An open popup passes keys to the editor first. Those that accept or close it are ignored here
// and not given to the base class, which would put a line break or a tab into the script.
void KvScriptEditor::keyPressEvent(QKeyEvent* event) {
  if (completer_->popup()->isVisible()) {
    switch (event->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
        event->ignore();  // the completer takes them
        return;
      default: break;
    }
  }
  if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
    Complete();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}
