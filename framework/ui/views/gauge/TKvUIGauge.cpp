/*
 * Turns a gauge definition into live controls: the gauge puts a KvGaugeControl into a layout
 * group, and each scale below it creates a circular or digital runtime scale there and binds it to
 * a provider's field. The scale type decides which options object exists, so changing the type
 * replaces the options. Option values read before the type is known wait in a buffer until
 * SetScaleType hands them over. Compose must run from the gauge down, because a scale accepts only
 * the gauge's control as its owner.
 */
#include "framework/ui/views/gauge/TKvUIGauge.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

using namespace KvGaugeDef;

// ---- the gauge ----------------------------------------------------------------

void TKvUIGauge::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(ectLight);
}

TKvUIContainerValidatorClass TKvUIGauge::GetValidatorClass() const { return KvValidatorClassOf<TKvUIGaugeValidator>(); }

bool TKvUIGaugeValidator::ValidateItem(TKvUIContainer*, TKvUIElement* item) {
  // The cast also fails for a null item, so null is refused.
  return qobject_cast<TKvUIGaugeCustomScale*>(item) != nullptr;
}

void TKvUIGauge::Assign(const QObject* source) {
  // Written straight to the field, without the Changed call that SetTransparent makes.
  if (auto* s = qobject_cast<const TKvUIGauge*>(source)) transparent_ = s->transparent_;
  TKvUIContainer::Assign(source);
}

QObject* TKvUIGauge::Compose(QObject* owner) {
  auto* group = qobject_cast<KvLayoutGroup*>(owner);
  if (!group) throw EKvException(QStringLiteral("Widok [%1] można umieścić tylko w grupie układu").arg(Name()));
  BeforeCompose(owner);
  auto* control = new KvGaugeControl();
  control->setTransparent(transparent_);
  // Takes over the group's enabled state as it is at this moment.
  control->setEnabled(group->isEnabled());
  SetWrappedObject(control);
  KvLayoutControlItem* item = group->addControl(control, QStringLiteral("Widok, licznik"), Name());
  item->setCaptionVisible(false);
  SetLayoutItem(item);
  ApplyToLayoutItem();
  // The children get the control and not the group as owner, since a scale's Compose throws for
  // anything but a KvGaugeControl.
  ComposeChildren(control);
  AfterCompose(owner);
  return nullptr;
}

// ---- options ------------------------------------------------------------------

void TKvGaugeCustomScaleOptionsView::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvGaugeCustomScaleOptionsView*>(source)) SetShowBackground(s->ShowBackground());
}

void TKvGaugeArcQuantitativeScaleOptionsView::Assign(const QObject* source) {
  // The shared part is copied first and the specific part only from a view of the same kind.
  // Assigning a digital view to a circular one therefore copies ShowBackground and leaves
  // LabelOrientation as it was.
  TKvGaugeCustomScaleOptionsView::Assign(source);
  if (auto* s = qobject_cast<const TKvGaugeArcQuantitativeScaleOptionsView*>(source))
    SetLabelOrientation(s->LabelOrientation());
}

void TKvGaugeDigitalScaleOptionsView::Assign(const QObject* source) {
  TKvGaugeCustomScaleOptionsView::Assign(source);
  if (auto* s = qobject_cast<const TKvGaugeDigitalScaleOptionsView*>(source)) SetDigitCount(s->DigitCount());
}

TKvUICustomScaleOptions::TKvUICustomScaleOptions(TKvUIElement* scale) : TKvUICustomOptions(scale) {
  // A plain view at first; the constructors of the circular and digital options replace it with
  // their own kind.
  setOptionsView(new TKvGaugeCustomScaleOptionsView(scale));
}

TKvUICustomScaleOptions::~TKvUICustomScaleOptions() { delete optionsView_; }

void TKvUICustomScaleOptions::setOptionsView(TKvGaugeCustomScaleOptionsView* view) {
  // The options own their view, so the previous one is deleted here and the last one in the
  // destructor.
  delete optionsView_;
  optionsView_ = view;
}

// Looked up afresh on every call, because the runtime scale exists only after Compose. Null before
// that, or when the element is not a gauge scale.
KvGaugeDataBinding* TKvUICustomScaleOptions::DataBinding() const {
  auto* scale = qobject_cast<TKvUIGaugeCustomScale*>(Element());
  KvGaugeScale* runtime = scale ? scale->RuntimeScale() : nullptr;
  return runtime ? runtime->dataBinding() : nullptr;
}

void TKvUICustomScaleOptions::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUICustomScaleOptions*>(source)) {
    SetVisible(s->Visible());
    if (optionsView_ && s->OptionsView()) optionsView_->Assign(s->OptionsView());
  }
}

TKvUICircularScaleOptions::TKvUICircularScaleOptions(TKvUIElement* scale) : TKvUICustomScaleOptions(scale) {
  setOptionsView(new TKvGaugeArcQuantitativeScaleOptionsView(scale));
}

TKvGaugeArcQuantitativeScaleOptionsView* TKvUICircularScaleOptions::View() const {
  // Non-null as long as the view set in the constructor stays in place; takePending relies on this
  // and does not check.
  return qobject_cast<TKvGaugeArcQuantitativeScaleOptionsView*>(OptionsView());
}

TKvUIDigitalScaleOptions::TKvUIDigitalScaleOptions(TKvUIElement* scale) : TKvUICustomScaleOptions(scale) {
  setOptionsView(new TKvGaugeDigitalScaleOptionsView(scale));
}

TKvGaugeDigitalScaleOptionsView* TKvUIDigitalScaleOptions::View() const {
  return qobject_cast<TKvGaugeDigitalScaleOptionsView*>(OptionsView());
}

// ---- the scale ------------------------------------------------------------------

TKvUIGaugeCustomScale::TKvUIGaugeCustomScale(QObject* owner) : TKvUICustomView(owner) {
  SetAlignVert(KvUi::avClient);
}

TKvUIGaugeCustomScale::~TKvUIGaugeCustomScale() {
  // The runtime scale is a separate object that can outlive this definition, so it is cut off from
  // its data source. Its back pointer is cleared only if it still points here, leaving a link to
  // another view alone.
  KvGaugeScale* runtime = RuntimeScale();
  MarkDestroying();
  if (runtime) {
    runtime->dataBinding()->setDataSource(nullptr);
    if (auto* v = dynamic_cast<IKvView*>(runtime); v && v->GetView() == this) v->SetView(nullptr);
  }
  delete options_;
}

void TKvUIGaugeCustomScale::SetField(const QString& v) {
  if (v == field_) return;
  field_ = v;
  Changed(ectLight);
}

void TKvUIGaugeCustomScale::SetStyleName(const QString& v) {
  if (v == styleName_) return;
  styleName_ = v;
  Changed(ectLight);
}

const QMetaObject* TKvUIGaugeCustomScale::OptionsClassOf(TdxGaugeScaleType type) {
  switch (type) {
    case stCircularScale: return &TKvUICircularScaleOptions::staticMetaObject;
    case stDigitalScale: return &TKvUIDigitalScaleOptions::staticMetaObject;
    // Other types have no options class, which leaves such a scale without an options object.
    default: return nullptr;
  }
}

void TKvUIGaugeCustomScale::SetScaleType(TdxGaugeScaleType v) {
  // An equal type is not enough to stop here: a new scale may already hold this type by default
  // while its options have not been created. Only with an options class set is there nothing left
  // but to take over buffered values.
  if (v == scaleType_ && optionsClass_) {
    takePending();
    return;
  }
  scaleType_ = v;
  SetScaleOptionsClass(OptionsClassOf(v));
  // Has to follow SetScaleOptionsClass, since the buffered values need the new options object to
  // go into.
  takePending();
  Changed(ectLight);
}

void TKvUIGaugeCustomScale::SetScaleOptionsClass(const QMetaObject* value) {
  if (value == optionsClass_) return;
  // The old options go with their values; nothing is carried over to the new kind.
  delete options_;
  options_ = nullptr;
  optionsClass_ = value;
  if (value == &TKvUICircularScaleOptions::staticMetaObject) options_ = new TKvUICircularScaleOptions(this);
  else if (value == &TKvUIDigitalScaleOptions::staticMetaObject) options_ = new TKvUIDigitalScaleOptions(this);
  else if (value == &TKvUICustomScaleOptions::staticMetaObject) options_ = new TKvUICustomScaleOptions(this);
  Changed(ectLight);
}

// Gives a reader somewhere to put option values whatever the order of the properties. Once the
// type has created the options they are returned directly; before that a buffer is created on
// first use and returned on later calls.
QObject* TKvUIGaugeCustomScale::StreamedScaleOptions() const {
  if (options_) return options_;
  if (!pending_) pending_ = std::make_unique<KvGaugeStoredOptions>();
  return pending_.get();
}

void TKvUIGaugeCustomScale::takePending() {
  if (!pending_) return;
  // Moved out first, so the buffer is used once and freed on return. If the type has no options,
  // its values are dropped.
  const std::unique_ptr<QObject> held = std::move(pending_);
  auto* stored = static_cast<KvGaugeStoredOptions*>(held.get());
  if (!options_) return;
  options_->SetVisible(stored->visible);
  options_->OptionsView()->SetShowBackground(stored->view.showBackground);
  // The buffer has fields for both kinds, and only those that fit the current options are used: a
  // digit count stored for a circular scale is ignored.
  if (auto* c = qobject_cast<TKvUICircularScaleOptions*>(options_)) c->View()->SetLabelOrientation(stored->view.labelOrientation);
  if (auto* d = qobject_cast<TKvUIDigitalScaleOptions*>(options_)) d->View()->SetDigitCount(stored->view.digitCount);
}

bool TKvUIGaugeCustomScale::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "ScaleOptions") == 0) return options_ != nullptr;
  return TKvUICustomView::IsStored(property);
}

void TKvUIGaugeCustomScale::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIGaugeCustomScale*>(source)) {
    SetField(s->Field());
    // The type goes before the options because setting it may replace the options object, which
    // would discard values copied earlier.
    SetScaleType(s->ScaleType());
    if (options_ && s->ScaleOptions()) options_->Assign(s->ScaleOptions());
    SetStyleName(s->StyleName());
  }
  TKvUICustomView::Assign(source);
}

TKvUIContainerValidatorClass TKvUIGaugeCustomScale::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIGaugeViewValidator>();
}

KvGaugeScale* TKvUIGaugeCustomScale::RuntimeScale() const { return qobject_cast<KvGaugeScale*>(WrappedObject()); }

QObject* TKvUIGaugeCustomScale::Compose(QObject* owner) {
  auto* control = qobject_cast<KvGaugeControl*>(owner);
  if (!control) throw EKvException(QStringLiteral("Skalę [%1] można umieścić tylko w kontrolce licznika").arg(Name()));
  BeforeCompose(owner);
  KvGaugeScale* scale = nullptr;
  if (scaleType_ == stCircularScale) {
    auto* circular = new TKvGaugeDBCircularScale(control);
    circular->setStyleName(styleName_);
    circular->addRange();
    scale = circular;
  } else if (scaleType_ == stDigitalScale) {
    auto* digital = new TKvGaugeDBDigitalScale(control);
    digital->setStyleName(styleName_);
    if (auto* d = qobject_cast<TKvUIDigitalScaleOptions*>(options_)) digital->setDigitCount(d->View()->DigitCount());
    scale = digital;
  }
  // A type without a runtime scale ends here, with nothing wrapped or linked.
  if (!scale) return nullptr;
  SetWrappedObject(scale);
  // Needs the wrapped object set just above, as Link finds the scale through RuntimeScale().
  Link();
  AfterCompose(owner);
  return scale;
}

void TKvUIGaugeCustomScale::Link() {
  KvGaugeScale* scale = RuntimeScale();
  // The provider is linked even while no runtime scale exists; only the binding has to wait for
  // Compose.
  TKvCustomProvider* provider = LinkProvider();
  if (!scale) return;
  KvGaugeDataBinding* binding = scale->dataBinding();
  // The field name is set before the data source, so the binding knows its field when the source
  // arrives. Without a provider the source is set to null, which also undoes an earlier binding.
  binding->setFieldName(field_);
  binding->setDataSource(provider ? provider->DataSource() : nullptr);
}
