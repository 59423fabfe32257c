/*
 * These editors put one line of text around a value: EditText turns the value into what the
 * QLineEdit shows, and ControlValue reads the line back. Typing goes through the base's
 * ControlEdited, which calls ControlValue and stores the result; Enter posts it. Each concrete
 * constructor calls Init with its own settings object, and the data-aware kinds then add
 * InitDataBinding. Settings reach the line through ApplyControlProperties, where an override runs
 * its parent's version first and then adds its own part. Text that a number editor cannot parse is
 * kept as text rather than dropped.
 */
#include "platform/widgets/editors/KvTextEdits.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvTextEditProperties.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>

namespace {

// An invalid QVariant and the Null value both count as empty, so callers need only one test.
bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// A cleared line becomes Null, not an empty string.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? kvNull() : QVariant(s); }

}  // namespace

// ---- text ------------------------------------------------------------------

TcxCustomTextEdit::TcxCustomTextEdit(QObject* owner) : TcxCustomEdit(owner) {}

// The cast is unchecked: it relies on CreateControl having built a QLineEdit, and it gives nullptr
// until Init has stored the control.
QLineEdit* TcxCustomTextEdit::LineEdit() const { return static_cast<QLineEdit*>(Control()); }

// Runs from Init. The line is connected through textEdited, which Qt emits for user input but not
// for setText, so code that fills the line and wants the value stored must call ControlEdited
// itself, as the calculator button does.
QWidget* TcxCustomTextEdit::CreateControl() {
  auto* edit = new QLineEdit(this);
  connect(edit, &QLineEdit::textEdited, this, [this] { ControlEdited(); });
  connect(edit, &QLineEdit::returnPressed, this, [this] { PostEditValue(); });
  return edit;
}

QString TcxCustomTextEdit::EditText(const QVariant& value) const {
  return isEmptyValue(value) ? QString() : kvVarToStr(value);
}

// Equal text is not set again, because setText would move the cursor to the end and drop the
// selection and undo history while the user is typing.
void TcxCustomTextEdit::ShowValue(const QVariant& value) {
  const QString text = EditText(value);
  if (LineEdit()->text() != text) LineEdit()->setText(text);
}

QVariant TcxCustomTextEdit::ControlValue() const { return textOrNull(LineEdit()->text()); }

// Descendants may use settings that are not TcxTextEditProperties, hence the checked cast; for
// those the line keeps its defaults. A MaxLength of 0 or less means no limit of its own and gives
// 32767, the default of QLineEdit.
void TcxCustomTextEdit::ApplyControlProperties() {
  auto* p = qobject_cast<TcxTextEditProperties*>(Properties());
  if (!p) return;
  LineEdit()->setMaxLength(p->m_MaxLength > 0 ? p->m_MaxLength : 32767);
  LineEdit()->setPlaceholderText(p->m_Nullstring);
}

// Init has to be called here and not in TcxCustomTextEdit, because virtual calls made during
// construction reach only the class whose constructor is running; from the base, the overrides of
// a derived editor would be skipped.
TcxTextEdit::TcxTextEdit(QObject* owner) : TcxCustomTextEdit(owner) { Init(new TcxTextEditProperties); }
TcxDBTextEdit::TcxDBTextEdit(QObject* owner) : TcxTextEdit(owner) { InitDataBinding(); }

// ---- hyperlink ---------------------------------------------------------------

TcxHyperLinkEdit::TcxHyperLinkEdit(QObject* owner) : TcxCustomTextEdit(owner) {
  Init(new TcxHyperLinkEditProperties);
}

// Built from the stored value, not from the line, so it follows the user's typing only once
// ControlEdited has stored it.
QString TcxHyperLinkEdit::Link() const {
  return static_cast<TcxHyperLinkEditProperties*>(Properties())->LinkOf(EditText(EditValue()));
}

void TcxHyperLinkEdit::ApplyControlProperties() {
  TcxCustomTextEdit::ApplyControlProperties();
  auto* p = static_cast<TcxHyperLinkEditProperties*>(Properties());
  QPalette pal = LineEdit()->palette();
  // Only the text colour changes; the other roles stay as they are in the palette read from the
  // line.
  pal.setColor(QPalette::Text, kvColorToQColor(p->m_LinkColor, &pal));
  LineEdit()->setPalette(pal);
  QFont f = LineEdit()->font();
  f.setUnderline(true);
  LineEdit()->setFont(f);
}

// A handler replaces the default action completely, and it is called even for an empty value.
// Without a handler an empty value opens nothing.
void TcxHyperLinkEdit::StartClick() {
  if (OnStartClick) {
    OnStartClick(this);
    return;
  }
  const QString link = Link();
  if (!EditText(EditValue()).isEmpty()) KvUiService::instance().openWithDesktop(link);
}

// The click is acted on first and the event then goes on to the base filter, which still has to
// raise OnDblClick and post on focus loss. The setting is read at each event, so a change of
// SingleClick works at once.
bool TcxHyperLinkEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Control()) {
    const bool single = static_cast<TcxHyperLinkEditProperties*>(Properties())->m_SingleClick;
    const QEvent::Type type = event->type();
    if ((single && type == QEvent::MouseButtonRelease) || (!single && type == QEvent::MouseButtonDblClick))
      StartClick();
  }
  return TcxCustomTextEdit::eventFilter(watched, event);
}

TcxDBHyperLinkEdit::TcxDBHyperLinkEdit(QObject* owner) : TcxHyperLinkEdit(owner) { InitDataBinding(); }

// ---- mask ------------------------------------------------------------------

TcxMaskEdit::TcxMaskEdit(QObject* owner) : TcxCustomTextEdit(owner) { Init(new TcxMaskEditProperties); }

// Translates the first ';' part character by character and appends the blank character taken from
// the third part. For example "!99-999;1;_" loses the '!', each 9 becomes 0 and '-' passes
// unchanged, giving "00-000;_". An empty mask gives an empty string, which switches masking off in
// QLineEdit.
QString TcxMaskEdit::QtInputMask(const QString& editMask) {
  if (editMask.isEmpty()) return QString();
  const QStringList parts = editMask.split(QLatin1Char(';'));
  const QString body = parts.value(0);
  // Only the first character of the third part is used; with fewer than three parts, or an empty
  // third one, the blank is '_'.
  const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
  QString out;
  for (int i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    switch (c.unicode()) {
      case '!': break;  // leading blanks: no Qt counterpart
      // The two digit codes swap: in the stored mask 0 is a required digit and 9 an optional one,
      // while in Qt 9 is required and 0 optional. For the letter codes below, upper case is
      // required and lower case optional on both sides.
      case '0': out += QLatin1Char('9'); break;
      case '9': out += QLatin1Char('0'); break;
      case 'L': out += QLatin1Char('A'); break;
      case 'l': out += QLatin1Char('a'); break;
      case 'A': out += QLatin1Char('N'); break;
      case 'a': out += QLatin1Char('n'); break;
      case 'C': out += QLatin1Char('X'); break;
      case 'c': out += QLatin1Char('x'); break;
      case '#': out += QLatin1Char('#'); break;
      case '>': case '<': out += c; break;
      case '\\':
        // Takes the escaped character along with its backslash and steps over it; otherwise the
        // next round would translate it as a mask code. A backslash at the very end is dropped.
        if (i + 1 < body.size()) out += QLatin1Char('\\') + body[++i];
        break;
      case ':': case '/': out += c; break;
      default:
        // A literal that Qt would read as a code or a special character needs a backslash: "N00"
        // becomes "\N99", so the N stays a fixed letter instead of asking for an alphanumeric.
        if (QStringLiteral("9aAnNxXdDhHbB#<>!\\{}[]").contains(c)) out += QLatin1Char('\\');
        out += c;
    }
  }
  return out + QLatin1Char(';') + blank;
}

void TcxMaskEdit::ApplyControlProperties() {
  TcxCustomTextEdit::ApplyControlProperties();
  auto* p = static_cast<TcxMaskEditProperties*>(Properties());
  // Input mask and validator exclude each other, so each branch clears the other one before
  // setting its own. Otherwise a change of MaskKind would leave the old restriction working beside
  // the new one.
  if (p->m_MaskKind == KvEd::emkStandard) {
    LineEdit()->setValidator(nullptr);
    LineEdit()->setInputMask(QtInputMask(p->m_EditMask));
  } else {
    LineEdit()->setInputMask(QString());
    LineEdit()->setValidator(p->m_EditMask.isEmpty()
                                 ? nullptr
                                 : new QRegularExpressionValidator(QRegularExpression(p->m_EditMask), LineEdit()));
  }
}

QVariant TcxMaskEdit::ControlValue() const {
  // An input mask with nothing typed still shows its literals.
  if (!LineEdit()->inputMask().isEmpty() && !LineEdit()->hasAcceptableInput()) {
    QString typed = LineEdit()->displayText();
    // Strips blanks and punctuation so that only digits and letters remain. With edit mask
    // "00-000" an untouched line displays "__-___", nothing is left, and the value is Null instead
    // of "-". With one digit typed the text is returned, although the mask is not yet complete.
    typed.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z\\p{L}]")));
    if (typed.isEmpty()) return kvNull();
  }
  return textOrNull(LineEdit()->text());
}

TcxDBMaskEdit::TcxDBMaskEdit(QObject* owner) : TcxMaskEdit(owner) { InitDataBinding(); }

// ---- buttons -----------------------------------------------------------------

TcxCustomButtonEdit::TcxCustomButtonEdit(QObject* owner) : TcxCustomTextEdit(owner) {}

// Rebuilds all the buttons from the settings on every call. The old actions are children of the
// editor, not of the list, so they are removed and deleted here; clearing the list alone would
// leave them in the line.
void TcxCustomButtonEdit::ApplyControlProperties() {
  TcxCustomTextEdit::ApplyControlProperties();
  for (QAction* a : actions_) {
    LineEdit()->removeAction(a);
    delete a;
  }
  actions_.clear();
  auto* p = qobject_cast<TcxButtonEditProperties*>(Properties());
  if (!p) return;
  for (int i = 0; i < p->Buttons()->Count(); ++i) {
    auto* b = static_cast<TcxEditButton*>(p->Buttons()->Items(i));
    // A hidden button is skipped but keeps its index: with button 0 hidden, the first action is
    // named "Button1" and calls ClickButton(1), so handlers can rely on positions in the settings.
    if (!b->m_Visible) continue;
    auto* a = new QAction(this);
    switch (b->m_Kind) {
      case KvEd::bkEllipsis: a->setText(QStringLiteral("…")); break;
      case KvEd::bkDown: a->setIcon(style()->standardIcon(QStyle::SP_ArrowDown)); break;
      default: a->setText(b->m_Caption); break;
    }
    if (a->icon().isNull()) {
      // A text button: draw its caption as the icon so the line edit shows it.
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter painter(&pm);
      painter.drawText(pm.rect(), Qt::AlignCenter, a->text());
      // Painting has to end before the pixmap is made into an icon, as a pixmap should not be
      // copied while a painter is active on it.
      painter.end();
      a->setIcon(QIcon(pm));
    }
    a->setToolTip(b->m_Hint);
    a->setObjectName(QStringLiteral("Button%1").arg(i));
    connect(a, &QAction::triggered, this, [this, i] { ClickButton(i); });
    // Takes over the last SetButtonsVisible state, so a rebuild after a settings change does not
    // bring hidden buttons back.
    a->setVisible(ButtonsVisible());
    LineEdit()->addAction(a, QLineEdit::TrailingPosition);
    actions_.append(a);
  }
}

// The base call records the flag that a later rebuild reads; the loop applies it to the actions
// that exist now.
void TcxCustomButtonEdit::SetButtonsVisible(bool visible) {
  TcxCustomTextEdit::SetButtonsVisible(visible);
  for (QAction* a : actions_) a->setVisible(visible);
}

// The index is passed on unchecked, and nothing happens when the settings have no handler.
void TcxCustomButtonEdit::ClickButton(int index) {
  if (Properties()->OnButtonClick) Properties()->OnButtonClick(this, index);
}

TcxButtonEdit::TcxButtonEdit(QObject* owner) : TcxCustomButtonEdit(owner) { Init(new TcxButtonEditProperties); }
TcxDBButtonEdit::TcxDBButtonEdit(QObject* owner) : TcxButtonEdit(owner) { InitDataBinding(); }

TcxBlobEdit::TcxBlobEdit(QObject* owner) : TcxCustomButtonEdit(owner) { Init(new TcxBlobEditProperties); }

void TcxBlobEdit::ApplyControlProperties() {
  TcxCustomButtonEdit::ApplyControlProperties();
  auto* p = static_cast<TcxBlobEditProperties*>(Properties());
  // Only memo text is edited in the line; pictures and binary data are shown by their kind.
  LineEdit()->setReadOnly(p->m_BlobEditKind != KvEd::bekMemo);
}

// Memo text is shown as it is; for the other kinds the line holds only a description from the
// settings, which cannot be turned back into the data.
QString TcxBlobEdit::EditText(const QVariant& value) const {
  auto* p = static_cast<TcxBlobEditProperties*>(Properties());
  if (p->m_BlobEditKind == KvEd::bekMemo) return TcxCustomTextEdit::EditText(value);
  return p->GetDisplayText(value);
}

void TcxBlobEdit::ShowValue(const QVariant& value) {
  // Remembered before the text is set, so that ControlValue can return the data itself. EditByUser
  // depends on this: it shows the new value, then ControlEdited reads it back from shown_.
  shown_ = value;
  TcxCustomButtonEdit::ShowValue(value);
}

// For anything but a memo the line's text must not be read, or the description would be stored in
// place of the data. EditValue is the fallback until a first value has been shown.
QVariant TcxBlobEdit::ControlValue() const {
  auto* p = static_cast<TcxBlobEditProperties*>(Properties());
  if (p->m_BlobEditKind == KvEd::bekMemo) return TcxCustomTextEdit::ControlValue();
  return shown_.isValid() ? shown_ : EditValue();
}

// ---- calculator ----------------------------------------------------------------

namespace {

// A recursive descent parser in which each level handles one precedence: expr adds, term
// multiplies, factor reads a number, a sign or a bracket. "2+3*4" gives 14, because term consumes
// 3*4 before expr adds. The first error clears ok, which ends the loops; the returned number then
// means nothing.
struct CalcParser {
  QString s;
  int pos = 0;
  bool ok = true;
  void skip() {
    while (pos < s.size() && s[pos].isSpace()) ++pos;
  }
  double expr() {
    double v = term();
    // Looping with v as the left operand makes the operators left associative: 8-3-2 is (8-3)-2 =
    // 3. The skip in the loop header lets blanks stand before an operator.
    for (skip(); ok && pos < s.size() && (s[pos] == '+' || s[pos] == '-'); skip()) {
      const QChar op = s[pos++];
      const double r = term();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
  double term() {
    double v = factor();
    for (skip(); ok && pos < s.size() && (s[pos] == '*' || s[pos] == '/'); skip()) {
      const QChar op = s[pos++];
      const double r = factor();
      // Division by zero counts as bad text, so no infinity can come out of it.
      if (op == '/' && r == 0) ok = false;
      else v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  double factor() {
    skip();
    if (pos >= s.size()) {
      ok = false;
      return 0;
    }
    if (s[pos] == '-') {
      ++pos;
      // The recursion applies the minus to one factor only, so "2*-3" gives -6 and "--2" gives 2.
      return -factor();
    }
    if (s[pos] == '(') {
      ++pos;
      const double v = expr();
      skip();
      if (pos >= s.size() || s[pos] != ')') ok = false;
      else ++pos;
      return v;
    }
    const int start = pos;
    while (pos < s.size() && (s[pos].isDigit() || s[pos] == '.' || s[pos] == ',')) ++pos;
    double v = 0;
    // A comma counts as a decimal point, so "1,5" is read as 1.5. No digits at all, as at the end
    // of "2+" or at a letter, is an error.
    if (start == pos || !kvTryStrToFloat(s.mid(start, pos - start).replace(',', '.'), &v)) ok = false;
    return v;
  }
};

}  // namespace

TcxCalcEdit::TcxCalcEdit(QObject* owner) : TcxCustomButtonEdit(owner) {
  Init(new TcxCalcEditProperties);
  // Set after Init, since Properties() is nullptr before it. The button replaces the typed
  // arithmetic by its result, and the index is ignored, so every button evaluates. Bad text is
  // left in the line for the user to correct.
  Properties()->OnButtonClick = [this](QObject*, int) {
    double v = 0;
    if (Evaluate(LineEdit()->text(), &v)) {
      LineEdit()->setText(kvFloatToStr(v));
      ControlEdited();
    }
  };
}

bool TcxCalcEdit::Evaluate(const QString& text, double* result) {
  CalcParser p{text};
  const double v = p.expr();
  p.skip();
  // All the text must be used up: in "2 3" the parser stops before the 3, so the whole is refused.
  // On failure *result is not touched.
  if (!p.ok || p.pos != p.s.size()) return false;
  *result = v;
  return true;
}

// The value follows the arithmetic while it is typed: "2+3" already stores 5 although the line
// still shows "2+3". An unfinished "2+" is stored as text until it can be evaluated.
QVariant TcxCalcEdit::ControlValue() const {
  double v = 0;
  if (LineEdit()->text().trimmed().isEmpty()) return kvNull();
  return Evaluate(LineEdit()->text(), &v) ? QVariant(v) : QVariant(LineEdit()->text());
}

TcxPopupEdit::TcxPopupEdit(QObject* owner) : TcxCustomButtonEdit(owner) { Init(new TcxPopupEditProperties); }

// ---- currency ----------------------------------------------------------------

TcxCurrencyEdit::TcxCurrencyEdit(QObject* owner) : TcxCustomTextEdit(owner) {
  Init(new TcxCurrencyEditProperties);
}

// A currency value is held as KvDecimal and converted to double before formatting, so the line
// shows the amount with m_DecimalPlaces decimals, not its full precision.
QString TcxCurrencyEdit::EditText(const QVariant& value) const {
  if (isEmptyValue(value)) return QString();
  const double d = kvVarIsCurrency(value) ? value.value<KvDecimal>().toDouble()
                                                                          : kvVarToFloat(value);
  return kvFloatToStrFixed(d, static_cast<TcxCurrencyEditProperties*>(Properties())->m_DecimalPlaces);
}

// A number comes back as a double even where a KvDecimal was shown. The base compares types as
// well, so retyping the same amount still counts as a change.
QVariant TcxCurrencyEdit::ControlValue() const {
  const QString text = LineEdit()->text().trimmed();
  if (text.isEmpty()) return kvNull();
  double d = 0;
  return kvTryStrToFloat(text, &d) ? QVariant(d) : QVariant(text);
}

TcxDBCurrencyEdit::TcxDBCurrencyEdit(QObject* owner) : TcxCurrencyEdit(owner) { InitDataBinding(); }

// ---- tokens ------------------------------------------------------------------

TdxTokenEdit::TdxTokenEdit(QObject* owner) : TcxCustomTextEdit(owner) { Init(new TdxTokenEditProperties); }

// Splitting and joining again puts the shown text in one form, with the value delimiter between
// tokens.
QString TdxTokenEdit::EditText(const QVariant& value) const {
  auto* p = static_cast<TdxTokenEditProperties*>(Properties());
  return p->Tokens(value).join(p->m_EditValueDelimiter);
}

QVariant TdxTokenEdit::ControlValue() const {
  auto* p = static_cast<TdxTokenEditProperties*>(Properties());
  QString text = LineEdit()->text();
  // Input delimiters are unified before splitting: with input delimiter ',' and value delimiter
  // ';', "a,b" becomes "a;b". The line itself keeps what was typed, and a line without tokens
  // gives Null.
  for (const QChar c : p->m_InputDelimiters) text.replace(c, p->m_EditValueDelimiter);
  const QStringList tokens = p->Tokens(text);
  return tokens.isEmpty() ? kvNull() : QVariant(tokens.join(p->m_EditValueDelimiter));
}

TdxDBTokenEdit::TdxDBTokenEdit(QObject* owner) : TdxTokenEdit(owner) { InitDataBinding(); }
