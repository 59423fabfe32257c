#pragma once
// The gauge element of a page: a gauge control in a layout item whose
// children are scales (TKvUIGaugeCustomScale), each a data view showing one
// field of the current record of its data set as a dial or a digital
// read-out. A scale's options (ScaleOptions) are an object of the class its
// ScaleType names; writing another type replaces them.

#include "framework/core/KvIntf.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUICustomOptions.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/widgets/gauge/KvGaugeControl.h"

#include <QtCore/QPointer>

namespace KvGaugeDef {
Q_NAMESPACE
enum TdxGaugeScaleType {
  stCircularScale,
  stDigitalScale,
  stLinearScale,
  stCircularHalfScale,
  stCircularQuarterLeftScale,
  stCircularQuarterRightScale,
  stCircularThreeFourthScale,
  stCircularWideScale,
  stContainerScale
};
Q_ENUM_NS(TdxGaugeScaleType)
enum TdxGaugeCircularScaleLabelOrientation { loLeftToRight, loCircular, loCircularInward, loCircularOutward, loRadial };
Q_ENUM_NS(TdxGaugeCircularScaleLabelOrientation)
}  // namespace KvGaugeDef

class TKvUIGaugeCustomScale;

// ---- the gauge ----------------------------------------------------------------

class TKvUIGauge : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(bool, Transparent, "False", "", "Przezroczyste tło")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  Q_INVOKABLE explicit TKvUIGauge(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  // Builds the gauge control in a layout item of the layout group `owner`
  // (caption "Widok, licznik", hidden), then its scales on it. Returns null.
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  KvGaugeControl* GaugeControl() const { return qobject_cast<KvGaugeControl*>(WrappedObject()); }

 private:
  bool transparent_ = false;
};

// Accepts scales only.
class TKvUIGaugeValidator : public TKvUIContainerValidator {
 public:
  bool ValidateItem(TKvUIContainer* container, TKvUIElement* item) override;
};

// ---- options ------------------------------------------------------------------

// What a scale kind shows beyond its value (ShowBackground and the kind's own).
class TKvGaugeCustomScaleOptionsView : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(bool, ShowBackground, "True", "", "Pokaż tło skali")
 public:
  Q_INVOKABLE explicit TKvGaugeCustomScaleOptionsView(TKvUIElement* scale = nullptr) : TKvUICustomOptions(scale) {}
  bool ShowBackground() const { return showBackground_; }
  void SetShowBackground(bool v) { setReporting(showBackground_, v); }
  void Assign(const QObject* source) override;

 private:
  bool showBackground_ = true;
};

class TKvGaugeArcQuantitativeScaleOptionsView : public TKvGaugeCustomScaleOptionsView {
  Q_OBJECT
  KV_PROP_D(KvGaugeDef::TdxGaugeCircularScaleLabelOrientation, LabelOrientation, "loLeftToRight", "", "")
 public:
  Q_INVOKABLE explicit TKvGaugeArcQuantitativeScaleOptionsView(TKvUIElement* scale = nullptr)
      : TKvGaugeCustomScaleOptionsView(scale) {}
  KvGaugeDef::TdxGaugeCircularScaleLabelOrientation LabelOrientation() const { return orientation_; }
  // Stored without a report.
  void SetLabelOrientation(KvGaugeDef::TdxGaugeCircularScaleLabelOrientation v) { orientation_ = v; }
  void Assign(const QObject* source) override;

 private:
  KvGaugeDef::TdxGaugeCircularScaleLabelOrientation orientation_ = KvGaugeDef::loLeftToRight;
};

class TKvGaugeDigitalScaleOptionsView : public TKvGaugeCustomScaleOptionsView {
  Q_OBJECT
  KV_PROP_D(int, DigitCount, "5", "", "Liczba cyfr")
 public:
  Q_INVOKABLE explicit TKvGaugeDigitalScaleOptionsView(TKvUIElement* scale = nullptr)
      : TKvGaugeCustomScaleOptionsView(scale) {}
  int DigitCount() const { return digitCount_; }
  void SetDigitCount(int v) { setReporting(digitCount_, v); }
  void Assign(const QObject* source) override;

 private:
  int digitCount_ = 5;
};

// The options of one scale kind: Visible and the kind's options view.
class TKvUICustomScaleOptions : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_RO(TKvGaugeCustomScaleOptionsView*, OptionsView, "", "")
 public:
  Q_INVOKABLE explicit TKvUICustomScaleOptions(TKvUIElement* scale = nullptr);
  ~TKvUICustomScaleOptions() override;
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { setReporting(visible_, v); }
  TKvGaugeCustomScaleOptionsView* OptionsView() const { return optionsView_; }
  // The binding of the scale's runtime object (nullptr before composing).
  KvGaugeDataBinding* DataBinding() const;
  // Copies Visible and the options view.
  void Assign(const QObject* source) override;

 protected:
  // Takes the options view of the kind (each kind's constructor gives one).
  void setOptionsView(TKvGaugeCustomScaleOptionsView* view);

 private:
  bool visible_ = true;
  TKvGaugeCustomScaleOptionsView* optionsView_ = nullptr;
};

class TKvUICircularScaleOptions : public TKvUICustomScaleOptions {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvUICircularScaleOptions(TKvUIElement* scale = nullptr);
  TKvGaugeArcQuantitativeScaleOptionsView* View() const;
};

class TKvUIDigitalScaleOptions : public TKvUICustomScaleOptions {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvUIDigitalScaleOptions(TKvUIElement* scale = nullptr);
  TKvGaugeDigitalScaleOptionsView* View() const;
};

// Stored options read before the scale's type: every setting any kind has,
// handed to the options once the type is known.
class KvGaugeStoredOptionsView : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool ShowBackground MEMBER showBackground)
  Q_PROPERTY(int DigitCount MEMBER digitCount)
  Q_PROPERTY(KvGaugeDef::TdxGaugeCircularScaleLabelOrientation LabelOrientation MEMBER labelOrientation)
 public:
  bool showBackground = true;
  int digitCount = 5;
  KvGaugeDef::TdxGaugeCircularScaleLabelOrientation labelOrientation = KvGaugeDef::loLeftToRight;
};

class KvGaugeStoredOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Visible MEMBER visible)
  Q_PROPERTY(KvGaugeStoredOptionsView* OptionsView READ OptionsView)
 public:
  KvGaugeStoredOptionsView* OptionsView() { return &view; }
  bool visible = true;
  KvGaugeStoredOptionsView view;
};

// ---- the scale ------------------------------------------------------------------

class TKvUIGaugeCustomScale : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_VERT("avClient")
  KV_VIEW_DATASET
  KV_VIEW_DISCONNECT_INVISIBLE("True")
  KV_PROP(QString, Field, "", "Pole, którego wartość pokazuje skala")
  Q_PROPERTY(QObject* ScaleOptions READ StreamedScaleOptions)
  Q_CLASSINFO("kvt:ScaleOptions", "TKvUICustomScaleOptions")
  Q_CLASSINFO("kvh:ScaleOptions", "Ustawienia skali")
  KV_PROP(KvGaugeDef::TdxGaugeScaleType, ScaleType, "", "Rodzaj skali")
  KV_PROP(QString, StyleName, "", "Styl skali")

 public:
  Q_INVOKABLE explicit TKvUIGaugeCustomScale(QObject* owner = nullptr);
  ~TKvUIGaugeCustomScale() override;
  QString GetClassDescription() const override { return QStringLiteral("GaugeView"); }

  QString Field() const { return field_; }
  void SetField(const QString& v);
  QString StyleName() const { return styleName_; }
  void SetStyleName(const QString& v);
  KvGaugeDef::TdxGaugeScaleType ScaleType() const { return scaleType_; }
  // The same type with options already set changes nothing; any other write
  // stores the type, sets the options class of the type and reports.
  void SetScaleType(KvGaugeDef::TdxGaugeScaleType v);
  TKvUICustomScaleOptions* ScaleOptions() const { return options_; }
  const QMetaObject* ScaleOptionsClass() const { return optionsClass_; }
  // A different class frees the options and makes new ones of the class
  // (none for nullptr), then reports.
  void SetScaleOptionsClass(const QMetaObject* value);
  static const QMetaObject* OptionsClassOf(KvGaugeDef::TdxGaugeScaleType type);

  // Builds the runtime scale on the gauge control `owner` (circular or
  // digital; other kinds make none) and links it. Returns the scale.
  QObject* Compose(QObject* owner) override;
  void Link() override;
  void Unlink() override {}
  void UpdateItems(bool) override {}
  void EditingChanged(QObject*) override {}
  void Assign(const QObject* source) override;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  bool IsStored(const QMetaProperty& property) const override;
  // The runtime scale (nullptr before composing or once it is gone).
  KvGaugeScale* RuntimeScale() const;

  // What the streamer reads the stored options into: the options, or, while
  // no type has been written since construction (stored forms name the
  // options before the type), a holder whose values the type's options take.
  QObject* StreamedScaleOptions() const;

 private:
  void takePending();
  QString field_;
  QString styleName_;
  KvGaugeDef::TdxGaugeScaleType scaleType_ = KvGaugeDef::stCircularScale;
  const QMetaObject* optionsClass_ = nullptr;
  TKvUICustomScaleOptions* options_ = nullptr;
  mutable std::unique_ptr<QObject> pending_;
};

// Refuses every child.
class TKvUIGaugeViewValidator : public TKvUIContainerValidator {};

// ---- runtime scales -------------------------------------------------------------

class TKvGaugeDBCircularScale : public KvGaugeCircularScale, public IKvView {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvGaugeDBCircularScale(KvGaugeControl* control) : KvGaugeCircularScale(control) {}
  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override { view_ = view; }

 private:
  QPointer<TKvUICustomView> view_;
};

class TKvGaugeDBDigitalScale : public KvGaugeDigitalScale, public IKvView {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvGaugeDBDigitalScale(KvGaugeControl* control) : KvGaugeDigitalScale(control) {}
  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override { view_ = view; }

 private:
  QPointer<TKvUICustomView> view_;
};
