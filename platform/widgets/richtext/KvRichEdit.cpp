/*
 * Edits rich text on top of QTextEdit and carries RTF in and out of the widget. Loading, clearing
 * and swapping the dictionary run with loading_ set, which keeps the document's change signal from
 * being passed on as userChanged. Keys and menu entries share the same copy and cut methods, and
 * both clipboard directions convert through KvRtf by way of a scratch QTextDocument. The context
 * menu takes the word under the pointer from the highlighter and hands a chosen suggestion to
 * replaceWordAt.
 */
#include "platform/widgets/richtext/KvRichEdit.h"

#include "platform/os/KvSpellDictionary.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/richtext/KvSpellHighlighter.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {
const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");
constexpr int kMaxSuggestions = 7;
}  // namespace

KvRichEdit::KvRichEdit(QWidget* parent) : QTextEdit(parent), highlighter_(new KvSpellHighlighter(document(), nullptr)) {
  setAcceptRichText(true);
  setTabChangesFocus(false);
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    // A pure format change also arrives here, with equal removed and added counts, so bold or
    // alignment counts as an edit.
    if (loading_ || (removed == 0 && added == 0)) return;
    emit userChanged();
  });
}

KvRichEdit::~KvRichEdit() = default;

void KvRichEdit::setRtf(const QByteArray& rtf) {
  loading_ = true;
  try {
    if (rtf.isEmpty()) document()->clear();
    else KvRtf::read(rtf, document());
  } catch (...) {
    // Without this reset a refused load would silence userChanged for good.
    loading_ = false;
    throw;
  }
  // Otherwise undo could step back through the load itself.
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  loading_ = false;
}

QByteArray KvRichEdit::rtf() const { return KvRtf::write(document()); }

void KvRichEdit::clearDocument() {
  loading_ = true;
  document()->clear();
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  loading_ = false;
}

void KvRichEdit::setSpellDictionary(const KvSpellDictionary* dictionary) {
  loading_ = true;
  highlighter_->setDictionary(dictionary);
  loading_ = false;
}

// Reads the state at the cursor and merges a format holding just the flipped property, so the
// selection's other formatting stays. Properties other than weight and italic fall to underline.
void KvRichEdit::toggle(QTextFormat::Property property) {
  const QTextCharFormat now = textCursor().charFormat();
  QTextCharFormat f;
  switch (property) {
    case QTextFormat::FontWeight:
      f.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
      break;
    case QTextFormat::FontItalic:
      f.setFontItalic(!now.fontItalic());
      break;
    default:
      f.setFontUnderline(!now.fontUnderline());
      break;
  }
  mergeCurrentCharFormat(f);
}

void KvRichEdit::align(Qt::Alignment alignment) { setAlignment(alignment); }

void KvRichEdit::copySelection() {
  // Copying nothing must not wipe what the clipboard already holds.
  if (!textCursor().hasSelection()) return;
  QApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void KvRichEdit::cutSelection() {
  if (isReadOnly() || !textCursor().hasSelection()) return;
  copySelection();
  textCursor().removeSelectedText();
}

void KvRichEdit::keyPressEvent(QKeyEvent* event) {
  // matches() also covers the platform's other bindings for copy, such as Ctrl+Insert.
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    cutSelection();
    return;
  }
  // The modifiers must be exactly Ctrl: Ctrl+Shift+B goes on to QTextEdit, as do all these keys
  // when read-only.
  if (event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
    switch (event->key()) {
      case Qt::Key_B: toggle(QTextFormat::FontWeight); return;
      case Qt::Key_I: toggle(QTextFormat::FontItalic); return;
      case Qt::Key_U: toggle(QTextFormat::FontUnderline); return;
      case Qt::Key_L: align(Qt::AlignLeft); return;
      case Qt::Key_E: align(Qt::AlignHCenter); return;
      case Qt::Key_R: align(Qt::AlignRight); return;
      case Qt::Key_J: align(Qt::AlignJustify); return;
      case Qt::Key_Z: undo(); return;
      case Qt::Key_Y: redo(); return;
      default: break;
    }
  }
  QTextEdit::keyPressEvent(event);
}

void KvRichEdit::replaceWordAt(const QTextCursor& at, const QString& word) {
  int start = -1, length = 0;
  const QTextBlock block = at.block();
  KvSpellHighlighter::wordAt(block.text(), at.positionInBlock(), start, length);
  if (start < 0 || isReadOnly()) return;
  QTextCursor c(document());
  // wordAt counts from the start of the block, the cursor from the start of the document: a block
  // at 100 with a 3-letter word at 4 gives the selection 104 to 107.
  c.setPosition(block.position() + start);
  c.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
  c.beginEditBlock();
  c.insertText(word);
  c.endEditBlock();
}

QMenu* KvRichEdit::createMenuAt(const QPoint& viewportPos) {
  auto* menu = new QMenu(this);
  const QTextCursor at = cursorForPosition(viewportPos);
  int start = -1, length = 0;
  KvSpellHighlighter::wordAt(at.block().text(), at.positionInBlock(), start, length);
  if (start >= 0 && !isReadOnly()) {
    const QString word = at.block().text().mid(start, length);
    if (highlighter_->isMisspelled(word)) {
      const QStringList suggestions = highlighter_->dictionary()->suggest(word).mid(0, kMaxSuggestions);
      for (const QString& s : suggestions) {
        QAction* a = menu->addAction(s);
        // The cursor is captured by value and follows document edits, so replaceWordAt can look
        // the word up again when the action fires.
        connect(a, &QAction::triggered, this, [this, at, s] { replaceWordAt(at, s); });
      }
      if (!suggestions.isEmpty()) menu->addSeparator();
    }
  }
  const bool editable = !isReadOnly();
  const bool selection = textCursor().hasSelection();
  QAction* a = menu->addAction(QStringLiteral("Cofnij"), this, &QTextEdit::undo);
  a->setEnabled(editable && document()->isUndoAvailable());
  a = menu->addAction(QStringLiteral("Wytnij"), this, &KvRichEdit::cutSelection);
  a->setEnabled(editable && selection);
  a = menu->addAction(QStringLiteral("Kopiuj"), this, &KvRichEdit::copySelection);
  a->setEnabled(selection);
  a = menu->addAction(QStringLiteral("Wklej"), this, &QTextEdit::paste);
  a->setEnabled(editable && canPaste());
  menu->addSeparator();
  menu->addAction(QStringLiteral("Zaznacz wszystko"), this, &QTextEdit::selectAll);
  return menu;
}

void KvRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createMenuAt(viewport()->mapFrom(this, event->pos()));
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

bool KvRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  // Accepts data that offers RTF alone, which also lets canPaste() enable the menu's paste entry.
  return source->hasFormat(kRtfMime) || source->hasFormat(kRtfMimeAlt) || QTextEdit::canInsertFromMimeData(source);
}

QMimeData* KvRichEdit::createMimeDataFromSelection() const {
  // Qt's own selection data lists a fixed set of formats and would hide the
  // RTF: the clipboard gets plain data with each format filled in.
  const QTextDocumentFragment fragment = textCursor().selection();
  auto* data = new QMimeData;
  data->setText(fragment.toPlainText());
  data->setHtml(fragment.toHtml());
  QTextDocument selected;
  // KvRtf::write takes a whole document, so the selection is first copied into one of its own.
  QTextCursor(&selected).insertFragment(fragment);
  data->setData(kRtfMime, KvRtf::write(&selected));
  return data;
}

void KvRichEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  const QString format = source->hasFormat(kRtfMime) ? kRtfMime : source->hasFormat(kRtfMimeAlt) ? kRtfMimeAlt : QString();
  if (!format.isEmpty()) {
    const QByteArray bytes = source->data(format);
    // Data labelled as RTF that does not begin like it falls through to Qt's own formats.
    if (KvRtf::isRtf(bytes)) {
      // KvRtf::read replaces the whole content of its target, so it fills a scratch document and
      // the result goes in at the cursor as a fragment, over any selection.
      QTextDocument pasted;
      KvRtf::read(bytes, &pasted);
      textCursor().insertFragment(QTextDocumentFragment(&pasted));
      ensureCursorVisible();
      return;
    }
  }
  QTextEdit::insertFromMimeData(source);
}
