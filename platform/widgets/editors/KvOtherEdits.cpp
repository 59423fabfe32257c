/*
 * Wraps one Qt widget per editor and moves a value between it and the TcxCustomEdit base. A
 * constructor passes a settings object to Init, and the data-bound variants then call
 * InitDataBinding. ShowValue puts a value into the widget, a change signal of the widget calls
 * ControlEdited, and ControlValue reads the widget back in the form to be stored. Editors without
 * user input return EditValue unchanged. The casts of Control() and Properties() are unchecked, so
 * CreateControl and the settings object given to Init must match the types used by the methods.
 */
#include "platform/widgets/editors/KvOtherEdits.h"

#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

QString textOf(const QVariant& v) { return isEmptyValue(v) ? QString() : kvVarToStr(v); }

// A control that paints whatever its owner says.
class KvPaintBox : public QWidget {
 public:
  // The callback is kept as long as the box lives, so whatever it captures must live as long; the
  // sparkline editor captures itself and is also the box's parent.
  explicit KvPaintBox(std::function<void(QPainter*, const QRect&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {
    // A bare QWidget has no size hint, so without a minimum a layout could shrink it to nothing.
    setMinimumHeight(16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(&p, rect());
  }

 private:
  std::function<void(QPainter*, const QRect&)> paint_;
};

}  // namespace

// ---- check box ---------------------------------------------------------------

TcxCustomCheckBox::TcxCustomCheckBox(QObject* owner) : TcxCustomEdit(owner) {}

QCheckBox* TcxCustomCheckBox::CheckBox() const { return static_cast<QCheckBox*>(Control()); }

QWidget* TcxCustomCheckBox::CreateControl() {
  auto* box = new QCheckBox(this);
  // The signal clicked comes only from the user, not from setCheckState, so neither ShowValue nor
  // the correction below is taken for another click.
  connect(box, &QCheckBox::clicked, this, [this, box] {
    // Without a grayed state a click on a grayed (Null) box checks it.
    auto* p = static_cast<TcxCheckBoxProperties*>(Properties());
    // EditValue is asked before ControlEdited reports the click, so it still tells what the box
    // showed beforehand.
    if (!p->m_AllowGrayed && p->StateOf(EditValue()) == Qt::PartiallyChecked) box->setCheckState(Qt::Checked);
    ControlEdited();
  });
  return box;
}

QString TcxCustomCheckBox::Caption() const { return static_cast<TcxCheckBoxProperties*>(Properties())->m_Caption; }
void TcxCustomCheckBox::SetCaption(const QString& caption) { Properties()->setProperty("Caption", caption); }

void TcxCustomCheckBox::SetTransparent(bool value) {
  transparent_ = value;
  setAutoFillBackground(!value);
}

// Reads the widget, not the stored value; a grayed box counts as not checked.
bool TcxCustomCheckBox::Checked() const { return CheckBox()->checkState() == Qt::Checked; }

void TcxCustomCheckBox::SetChecked(bool value) {
  // Stores the configured value, not a plain Boolean: with ValueChecked "Y", true stores "Y".
  SetEditValue(static_cast<TcxCheckBoxProperties*>(Properties())->ValueOf(value ? Qt::Checked : Qt::Unchecked));
}

void TcxCustomCheckBox::ApplyControlProperties() {
  auto* p = static_cast<TcxCheckBoxProperties*>(Properties());
  CheckBox()->setText(p->m_Caption);
  CheckBox()->setTristate(p->m_AllowGrayed);
}

void TcxCustomCheckBox::ShowValue(const QVariant& value) {
  CheckBox()->setCheckState(static_cast<TcxCheckBoxProperties*>(Properties())->StateOf(value));
}

// QCheckBox switches its third state on by itself when it is set to partially checked. A later
// click can therefore land on grayed although AllowGrayed is off, and that is read as checked here
// too.
QVariant TcxCustomCheckBox::ControlValue() const {
  auto* p = static_cast<TcxCheckBoxProperties*>(Properties());
  Qt::CheckState state = CheckBox()->checkState();
  // Without grayed state a click from grayed (Null) checks the box.
  if (!p->m_AllowGrayed && state == Qt::PartiallyChecked) state = Qt::Checked;
  return p->ValueOf(state);
}

// QCheckBox has no read-only mode. Ignoring the mouse and refusing focus, and with it the
// keyboard, stops input without the greyed look of a disabled box.
void TcxCustomCheckBox::SetControlReadOnly(bool readOnly) {
  CheckBox()->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
  CheckBox()->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

// Init is called in this body and not in the base constructor, because virtual calls reach a
// class's overrides only once its own constructor runs. It also lets each class choose its
// settings type.
TcxCheckBox::TcxCheckBox(QObject* owner) : TcxCustomCheckBox(owner) { Init(new TcxCheckBoxProperties); }
TcxDBCheckBox::TcxDBCheckBox(QObject* owner) : TcxCheckBox(owner) { InitDataBinding(); }

TdxToggleSwitch::TdxToggleSwitch(QObject* owner) : TcxCustomCheckBox(owner) { Init(new TdxToggleSwitchProperties); }

// The base call comes first because the text is chosen from the state it sets. Null takes the off
// text here, and an empty text falls back to the caption.
void TdxToggleSwitch::ShowValue(const QVariant& value) {
  TcxCustomCheckBox::ShowValue(value);
  auto* p = static_cast<TdxToggleSwitchProperties*>(Properties());
  const QString indicator = CheckBox()->checkState() == Qt::Checked ? p->m_StateIndicatorOn : p->m_StateIndicatorOff;
  CheckBox()->setText(indicator.isEmpty() ? p->m_Caption : indicator);
}

TdxDBToggleSwitch::TdxDBToggleSwitch(QObject* owner) : TdxToggleSwitch(owner) { InitDataBinding(); }

// ---- memo ------------------------------------------------------------------------

TcxMemo::TcxMemo(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxMemoProperties); }

QPlainTextEdit* TcxMemo::Memo() const { return static_cast<QPlainTextEdit*>(Control()); }

QWidget* TcxMemo::CreateControl() {
  auto* memo = new QPlainTextEdit(this);
  // Fires for text set by the program as well as for typing, which is one reason why ShowValue
  // compares before it sets.
  connect(memo, &QPlainTextEdit::textChanged, this, [this] { ControlEdited(); });
  return memo;
}

void TcxMemo::ApplyControlProperties() {
  auto* p = static_cast<TcxMemoProperties*>(Properties());
  Memo()->setLineWrapMode(p->m_WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The meaning is reversed: a memo that wants tabs must not let them move the focus.
  Memo()->setTabChangesFocus(!p->m_WantTabs);
  // The setting only makes bars permanent. A direction it does not name still gets a bar when the
  // text needs one.
  const bool h = p->m_ScrollBars == KvEd::ssHorizontal || p->m_ScrollBars == KvEd::ssBoth;
  const bool v = p->m_ScrollBars == KvEd::ssVertical || p->m_ScrollBars == KvEd::ssBoth;
  Memo()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  Memo()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TcxMemo::ShowValue(const QVariant& value) {
  const QString text = textOf(value);
  // Setting the same text again would move the cursor to the start, clear the undo history and
  // fire textChanged.
  if (Memo()->toPlainText() != text) Memo()->setPlainText(text);
}

// MaxLength shortens the value handed out, not the text in the widget, and 0 means no limit: with
// 5, "abcdefg" is returned as "abcde". An empty memo gives Null, not an empty string.
QVariant TcxMemo::ControlValue() const {
  QString text = Memo()->toPlainText();
  const int max = static_cast<TcxMemoProperties*>(Properties())->m_MaxLength;
  if (max > 0 && text.size() > max) text.truncate(max);
  return text.isEmpty() ? kvNull() : QVariant(text);
}

TcxDBMemo::TcxDBMemo(QObject* owner) : TcxMemo(owner) { InitDataBinding(); }

// ---- rich edit ----------------------------------------------------------------------

TcxRichEdit::TcxRichEdit(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxRichEditProperties); }

QTextEdit* TcxRichEdit::RichEdit() const { return static_cast<QTextEdit*>(Control()); }

QWidget* TcxRichEdit::CreateControl() {
  auto* edit = new QTextEdit(this);
  connect(edit, &QTextEdit::textChanged, this, [this] { ControlEdited(); });
  return edit;
}

void TcxRichEdit::ShowValue(const QVariant& value) {
  auto* p = static_cast<TcxRichEditProperties*>(Properties());
  const bool plainOnly = p->m_PlainText || p->m_MemoMode;
  // Remembers whether bytes or text came in, so that ControlValue can return RTF in the same form.
  bytesShown_ = value.typeId() == QMetaType::QByteArray;
  const QString text = bytesShown_ ? QString() : textOf(value);
  // Latin-1 is the counterpart of fromLatin1 in ControlValue, so RTF kept as text survives the
  // round trip byte for byte.
  const QByteArray bytes = bytesShown_ ? value.toByteArray() : text.toLatin1();
  RichEdit()->setAcceptRichText(!plainOnly);
  // RTF reads through the codec, HTML as before; either is written back as RTF.
  if (!plainOnly && KvRtf::isRtf(bytes)) {
    // If reading fails, the value is shown as HTML or plain text instead, which also replaces
    // whatever the reader had already put into the document.
    try {
      KvRtf::read(bytes, RichEdit()->document());
      plainShown_ = false;
      return;
    } catch (const EKvError&) {
    }
  }
  const QString shown = bytesShown_ ? QString::fromUtf8(bytes) : text;
  // Remembers that no formatting came in. ControlValue then returns plain text and does not turn a
  // simple note into RTF just because it was opened here.
  plainShown_ = plainOnly || !Qt::mightBeRichText(shown);
  if (plainShown_) RichEdit()->setPlainText(shown);
  else RichEdit()->setHtml(shown);
}

QVariant TcxRichEdit::ControlValue() const {
  auto* p = static_cast<TcxRichEditProperties*>(Properties());
  const QString plain = RichEdit()->toPlainText();
  // Emptiness is judged by the text alone, so formatting left over without any text is stored as
  // Null.
  if (plain.isEmpty()) return kvNull();
  // Text that came in plain stays plain unless the settings want rich text kept.
  if (p->m_PlainText || p->m_MemoMode || plainShown_) return plain;
  // What was shown as HTML leaves as RTF too, as bytes or as a Latin-1 string depending on what
  // came in.
  const QByteArray rtf = KvRtf::write(RichEdit()->document());
  return bytesShown_ ? QVariant(rtf) : QVariant(QString::fromLatin1(rtf));
}

TcxDBRichEdit::TcxDBRichEdit(QObject* owner) : TcxRichEdit(owner) { InitDataBinding(); }

// ---- labels --------------------------------------------------------------------------

TcxCustomLabel::TcxCustomLabel(QObject* owner) : TcxCustomEdit(owner) {}

QLabel* TcxCustomLabel::Label() const { return static_cast<QLabel*>(Control()); }

QWidget* TcxCustomLabel::CreateControl() {
  auto* label = new QLabel(this);
  // By default QLabel guesses the format, so a caption that looks like HTML would be rendered;
  // this shows it literally.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A label's caption is its edit value, unlike the check box, where it is a setting beside the
// value.
QString TcxCustomLabel::Caption() const { return textOf(EditValue()); }
void TcxCustomLabel::SetCaption(const QString& caption) { SetEditValue(caption); }

void TcxCustomLabel::SetTransparent(bool value) {
  transparent_ = value;
  Label()->setAutoFillBackground(!value);
}

void TcxCustomLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  // Ignored makes a layout disregard the text's width, so a long text cannot widen the form. Label
  // and editor both get the policy, since the surrounding layout sees only the editor; the
  // vertical policies are kept.
  const QSizePolicy::Policy horz = value ? QSizePolicy::Preferred : QSizePolicy::Ignored;
  Label()->setSizePolicy(horz, Label()->sizePolicy().verticalPolicy());
  setSizePolicy(horz, sizePolicy().verticalPolicy());
  updateGeometry();
}

void TcxCustomLabel::FitIntoForm() {
  SetAutoSize(false);
  SetTransparent(true);
}

void TcxCustomLabel::ApplyControlProperties() {
  auto* p = static_cast<TcxLabelProperties*>(Properties());
  Label()->setWordWrap(p->m_WordWrap);
}

// Uses the settings' display text, so the label and a cell with the same settings show the same.
void TcxCustomLabel::ShowValue(const QVariant& value) { Label()->setText(Properties()->GetDisplayText(value)); }

QVariant TcxCustomLabel::ControlValue() const { return EditValue(); }

TcxLabel::TcxLabel(QObject* owner) : TcxCustomLabel(owner) { Init(new TcxLabelProperties); }
TcxDBLabel::TcxDBLabel(QObject* owner) : TcxLabel(owner) { InitDataBinding(); }

TdxFormattedLabel::TdxFormattedLabel(QObject* owner) : TcxCustomLabel(owner) {
  Init(new TdxFormattedLabelProperties);
  // Replaces the plain format set by CreateControl, since ShowValue hands over HTML.
  Label()->setTextFormat(Qt::RichText);
  Label()->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // QLabel emits linkActivated only while it does not open links itself. A handler set in
  // OnHyperlinkClick replaces the desktop's opening of the link.
  Label()->setOpenExternalLinks(false);
  connect(Label(), &QLabel::linkActivated, this, [this](const QString& link) {
    if (OnHyperlinkClick) OnHyperlinkClick(this, link);
    else KvUiService::instance().openWithDesktop(link);
  });
}

void TdxFormattedLabel::ShowValue(const QVariant& value) {
  // Goes past GetDisplayText on purpose of format: that one drops the markup, which is needed here
  // as HTML.
  Label()->setText(TdxFormattedLabelProperties::ToHtml(textOf(value)));
}

TdxDBFormattedLabel::TdxDBFormattedLabel(QObject* owner) : TdxFormattedLabel(owner) { InitDataBinding(); }

// ---- image ---------------------------------------------------------------------------

TcxImage::TcxImage(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxImageProperties); }

QLabel* TcxImage::Picture() const { return static_cast<QLabel*>(Control()); }

QWidget* TcxImage::CreateControl() {
  auto* label = new QLabel(this);
  label->setMinimumSize(16, 16);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

void TcxImage::SetTransparent(bool value) {
  transparent_ = value;
  Picture()->setAutoFillBackground(!value);
}

void TcxImage::ShowValue(const QVariant& value) {
  // The control holds the picture's bytes it shows (a value put in as the user's too).
  pending_ = isEmptyValue(value) ? QByteArray() : value.toByteArray();
  QPixmap pm;
  // Decodes from the original bytes each time, so a picture shrunk for a small control regains its
  // detail when the control grows. Bytes that do not decode clear the label but stay in pending_.
  if (!isEmptyValue(value)) pm.loadFromData(value.toByteArray());
  auto* p = static_cast<TcxImageProperties*>(Properties());
  // Scales only a picture that is too large, or any with Stretch, and not while the label has no
  // size yet. Proportionally, 400 by 200 in a label of 100 by 100 becomes 100 by 50.
  if (!pm.isNull() && (p->m_Stretch || pm.width() > Picture()->width() || pm.height() > Picture()->height()) &&
      Picture()->width() > 0 && Picture()->height() > 0)
    pm = pm.scaled(Picture()->size(), p->m_Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                   Qt::SmoothTransformation);
  Picture()->setPixmap(pm);
  Picture()->setAlignment(p->m_Center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

QVariant TcxImage::ControlValue() const { return pending_.isEmpty() ? kvNull() : QVariant(pending_); }

// The bytes must be in pending_ before ControlEdited, because ControlValue returns them from
// there. ShowValue then draws what EditValue holds afterwards and sets pending_ to match it.
void TcxImage::LoadPicture(const QByteArray& bytes) {
  pending_ = bytes;
  ControlEdited();
  ShowValue(EditValue());
}

void TcxImage::resizeEvent(QResizeEvent* event) {
  TcxCustomEdit::resizeEvent(event);
  // The pixmap was scaled for the old size, so it is made again from the value after the base
  // class has handled the resize.
  ShowValue(EditValue());
}

TcxDBImage::TcxDBImage(QObject* owner) : TcxImage(owner) { InitDataBinding(); }

// ---- progress bar ----------------------------------------------------------------------

TcxProgressBar::TcxProgressBar(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxProgressBarProperties); }

QProgressBar* TcxProgressBar::Bar() const { return static_cast<QProgressBar*>(Control()); }

QWidget* TcxProgressBar::CreateControl() {
  auto* bar = new QProgressBar(this);
  // QProgressBar counts in whole numbers, so the fraction is spread over 1000 steps and a range
  // such as 0 to 1 still moves smoothly.
  bar->setRange(0, 1000);
  return bar;
}

void TcxProgressBar::ShowValue(const QVariant& value) {
  auto* p = static_cast<TcxProgressBarProperties*>(Properties());
  Bar()->setOrientation(p->m_Orientation == KvEd::orVertical ? Qt::Vertical : Qt::Horizontal);
  Bar()->setValue(qRound(p->FractionOf(value) * 1000));
  Bar()->setTextVisible(p->m_ShowText);
  // The text comes from the settings, not from the bar's own percentage. With Min 0 and Max 1, a
  // value of 0.375 sets the bar to 375 and shows "38%".
  Bar()->setFormat(p->GetDisplayText(value));
}

QVariant TcxProgressBar::ControlValue() const { return EditValue(); }

TcxDBProgressBar::TcxDBProgressBar(QObject* owner) : TcxProgressBar(owner) { InitDataBinding(); }

// ---- track bar ---------------------------------------------------------------------------

TcxTrackBar::TcxTrackBar(QObject* owner) : TcxCustomEdit(owner) { Init(new TcxTrackBarProperties); }

QSlider* TcxTrackBar::Slider() const { return static_cast<QSlider*>(Control()); }

QWidget* TcxTrackBar::CreateControl() {
  auto* slider = new QSlider(Qt::Horizontal, this);
  // Fires for changes made by the program too, so the methods below block the slider's signals
  // while they set it.
  connect(slider, &QSlider::valueChanged, this, [this] { ControlEdited(); });
  return slider;
}

void TcxTrackBar::ApplyControlProperties() {
  auto* p = static_cast<TcxTrackBarProperties*>(Properties());
  // A new range can force the slider's value to move, which would otherwise be reported as an edit
  // by the user.
  const QSignalBlocker block(Slider());
  // The upper end is never below the lower: Min 5 with Max 3 gives a slider fixed at 5.
  Slider()->setRange(p->m_Min, qMax(p->m_Min, p->m_Max));
  Slider()->setOrientation(p->m_Orientation == KvEd::orVertical ? Qt::Vertical : Qt::Horizontal);
  // An interval of 0 would leave the spacing of the ticks to the slider.
  Slider()->setTickInterval(qMax(1, p->m_Frequency));
  Slider()->setTickPosition(p->m_ShowTicks ? QSlider::TicksBelow : QSlider::NoTicks);
}

void TcxTrackBar::ShowValue(const QVariant& value) {
  const QSignalBlocker block(Slider());
  // A slider has no empty state, so Null rests at the minimum, and QSlider holds other values
  // within its range. With the signals blocked, neither changes the stored value.
  Slider()->setValue(isEmptyValue(value) ? Slider()->minimum() : kvVarToInt(value));
}

QVariant TcxTrackBar::ControlValue() const { return Slider()->value(); }

// ---- sparkline ---------------------------------------------------------------------------

TdxSparklineEdit::TdxSparklineEdit(QObject* owner) : TcxCustomEdit(owner) { Init(new TdxSparklineProperties); }

QWidget* TdxSparklineEdit::CreateControl() {
  // The value and palette are read at each paint, so the box keeps no copy that could go stale.
  return new KvPaintBox(
      [this](QPainter* p, const QRect& r) { Properties()->PaintValue(p, r, EditValue(), palette(), false); }, this);
}

// Only schedules a repaint; the painting callback fetches the value from EditValue, so the
// argument is not needed.
void TdxSparklineEdit::ShowValue(const QVariant&) { Control()->update(); }

QVariant TdxSparklineEdit::ControlValue() const { return EditValue(); }

TdxDBSparklineEdit::TdxDBSparklineEdit(QObject* owner) : TdxSparklineEdit(owner) { InitDataBinding(); }
