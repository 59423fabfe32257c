/*
 * Applies a button-row item's settings to its edit control and the shared styles to a grid view.
 * Controls are handled through their Qt properties, so what a control does not declare is skipped.
 * Grid styles come from one replaceable source function, held for the whole program and asked anew
 * at each call.
 */
#include "framework/ui/elements/KvControlHelpers.h"

#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/elements/TKvUIElement.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QMetaProperty>
#include <QtWidgets/QWidget>

namespace {

KvGridStyleSource& styleSource() {
  static KvGridStyleSource source;
  return source;
}

bool hasProperty(const QObject* o, const char* name) { return o->metaObject()->indexOfProperty(name) >= 0; }

// Falls back to the control itself when it has no "Properties" object or that object is null.
QObject* editPropertiesOf(QWidget* control) {
  if (hasProperty(control, "Properties"))
    if (auto* p = control->property("Properties").value<QObject*>()) return p;
  return control;
}

}  // namespace

void ApplyBRItemToControl(QWidget* control, TKvUIElement* item) {
  if (!control || !item) return;
  if (hasProperty(control, "Caption")) control->setProperty("Caption", item->Caption());
  // An item without a Width property gives an invalid variant, and the control then keeps its
  // size, as it does for -1.
  const QVariant width = item->property("Width");
  if (width.isValid() && width.toInt() != -1) control->resize(width.toInt(), control->height());
  LoadEditPropertiesXML(item->property("EditProperties").toString(), editPropertiesOf(control));
  if (hasProperty(control, "Transparent")) control->setProperty("Transparent", true);
  // The test reads the control's final width, after the properties document has been loaded: 150
  // passes, 151 brings the warning.
  if (control->width() > kvMaxBRItemWidth)
    KvUiService::instance().messageDialog(QStringLiteral("Błędna szerokość kontrolki (max %1 px) [%2 %3]")
                                              .arg(kvMaxBRItemWidth)
                                              .arg(item->Name())
                                              .arg(control->width()),
                                          mtWarning, kvButtons({mbOK}), mbOK, QStringLiteral("Kavrin"));
}

KvGridStyleSource KvSetGridStyleSource(KvGridStyleSource source) {
  KvGridStyleSource previous = std::move(styleSource());
  styleSource() = std::move(source);
  return previous;
}

void ApplyStandardGridStyles(QObject* view) {
  auto* target = dynamic_cast<IKvGridStyleSlots*>(view);
  if (!target) return;
  // With no source installed each style is nullptr, and the six slots are still set to it instead
  // of keeping their old styles.
  auto style = [](const char* name) -> QObject* {
    return styleSource() ? styleSource()(QString::fromLatin1(name)) : nullptr;
  };
  target->SetGridStyle(KvGridStyleSlot::Content, style("cxsContent"));
  target->SetGridStyle(KvGridStyleSlot::ContentEven, style("cxsEven"));
  target->SetGridStyle(KvGridStyleSlot::ContentOdd, style("cxsOdd"));
  target->SetGridStyle(KvGridStyleSlot::IncSearch, style("cxsIncSearch"));
  target->SetGridStyle(KvGridStyleSlot::Selection, style("cxsSelection"));
  target->SetGridStyle(KvGridStyleSlot::Inactive, style("cxsInactive"));
}
