#pragma once
// Helpers that dress controls the same way wherever they are created.

#include <QtCore/QString>

#include <functional>

class QObject;
class QWidget;
class TKvUIElement;

// The widest edit control a button-row item should have.
inline constexpr int kvMaxBRItemWidth = 150;

// Applies a button-row item's settings to the edit control it composed: its
// Caption (when the control has a "Caption" property), its Width (unless -1),
// its EditProperties document (LoadEditPropertiesXML into the control's
// "Properties" object, else the control itself) and Transparent (when the
// control has it). A control wider than 150 pixels is reported through the UI
// service ("Błędna szerokość kontrolki (max %d px) [%s %d]"); composing goes on.
void ApplyBRItemToControl(QWidget* control, TKvUIElement* item);

// The style slots of a grid table view that the shared grid styles fill.
enum class KvGridStyleSlot { Content, ContentEven, ContentOdd, IncSearch, Selection, Inactive };

// Implemented by the grid layer's table views.
class IKvGridStyleSlots {
 public:
  virtual ~IKvGridStyleSlots() = default;
  virtual void SetGridStyle(KvGridStyleSlot slot, QObject* style) = 0;
};

// The shared styles by name ("cxsContent", "cxsEven", "cxsOdd", "cxsIncSearch",
// "cxsSelection", "cxsInactive"); the GUI data module installs it. Returns the
// previous source.
using KvGridStyleSource = std::function<QObject*(const QString& name)>;
KvGridStyleSource KvSetGridStyleSource(KvGridStyleSource source);

// Gives the view's six slots the shared styles; its other styles stay.
// Nothing happens for a view without the slots.
void ApplyStandardGridStyles(QObject* view);
