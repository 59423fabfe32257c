#pragma once
// What every window shares: the appearance switches and options, the named
// styles, the 24 x 24 icon set, the find-panel behaviour of grids, the
// scheduler holidays and the hint title. The start-up routine creates the one
// module first and frees it last; kvGUIDataModule() finds it meanwhile.
//
// Creation: reads the switches, makes sure the settings root exists ("Nie
// utworzono wymaganego klucza rejestru" when it cannot be written), sets the
// toolkit defaults and applies the appearance options (KvGuiOptions.h). The
// native look is the platform's own Qt style; skins are palettes of our own
// on Fusion; the scroll-bar mode and touch mode adjust the style's metrics.

#include "framework/ui/gui/KvGuiImageList.h"
#include "framework/ui/gui/KvGuiOptions.h"
#include "framework/ui/gui/KvGuiSwitches.h"
#include "platform/widgets/scheduler/KvSchedulerHolidays.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class QApplication;
struct KvGuiStyle;

class TkvGUIDataModule : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool ForceNoButtonIcons READ ForceNoButtonIcons)
  Q_PROPERTY(int FilterBehavior READ FilterBehavior WRITE SetFilterBehavior)
  Q_PROPERTY(bool SchedulerHolidaysInitialized READ SchedulerHolidaysInitialized)

 public:
  // The title of every tool tip.
  static constexpr const char* kHintTitle = "Kavrin";
  // The touch-friendly minimum size of buttons and glyphs, in pixels at scale 1.
  static constexpr int kTouchMinimum = 27;
  // Name of the one location the holidays are loaded into.
  static constexpr const char* kHolidaysLocation = "Kavrin";

  // Runs the creation steps with the program's arguments; the look is applied
  // to the running QApplication when there is one.
  explicit TkvGUIDataModule(const QStringList& arguments, QObject* parent = nullptr);
  ~TkvGUIDataModule() override;

  const KvGuiSwitches& Switches() const { return switches_; }
  const KvGuiOptions& Options() const { return options_; }
  bool ForceNoButtonIcons() const { return options_.forceNoButtonIcons; }
  int FilterBehavior() const { return options_.filterBehavior; }
  void SetFilterBehavior(int value) { options_.filterBehavior = value; }
  bool TouchMode() const { return options_.touchMode; }
  // `size` raised to the touch minimum (at the screen's scale) in touch mode.
  int TouchAdjusted(int size) const;
  QString SkinName() const { return options_.storedSkinName; }
  int Kind() const { return options_.kind; }
  // The Qt style applied ("fusion" with skins, else the platform's own).
  QString StyleName() const { return styleName_; }

  // Toolkit defaults that grids read.
  bool ExcelStyleFilterPopup() const { return true; }
  bool FilterCriteriaAsTokens() const { return true; }
  QString LocalizerFileName() const { return QStringLiteral("Languages.ini"); }
  int LocalizerLocale() const { return 1045; }

  // The look controller of the appearance dialogs: each change applies at once
  // to the running program (nothing is stored here).
  bool NativeStyle() const { return options_.nativeStyle; }
  void SetNativeStyle(bool value);
  bool UseSkins() const { return options_.useSkin; }
  void SetUseSkins(bool value);
  // The skin applied (empty: none). A name that is not one of our skins keeps
  // the skin in place and answers false.
  QString ControllerSkinName() const { return options_.storedSkinName; }
  bool SetControllerSkinName(const QString& name);
  void SetKind(int value);
  int ScrollBarMode() const { return options_.scrollBarMode; }
  void SetScrollBarMode(int value);

  KvGuiImageList& Images() { return images_; }
  const KvGuiImageList& Images() const { return images_; }
  const KvGuiStyle* Style(const QString& name) const;

  // Loads the holidays ("SELECT * FROM kdw" on the session's main connection)
  // once; later calls do nothing. A failing query leaves the flag false and
  // raises to the caller.
  void SchedulerHolidaysInitialize();
  bool SchedulerHolidaysInitialized() const { return holidaysInitialized_; }
  KvSchedulerHolidays& SchedulerHolidays() { return holidays_; }

  // The rich text a tool tip shows: the title "Kavrin" over the hint.
  static QString HintText(const QString& hint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnsureRegistryRoot();
  void ApplyGUIOptions();
  void ApplyLook();

  KvGuiSwitches switches_;
  KvGuiOptions options_;
  KvGuiImageList images_;
  KvSchedulerHolidays holidays_;
  bool holidaysInitialized_ = false;
  QString styleName_;
  QString platformStyleName_;
};

// The module while it exists, else nullptr.
TkvGUIDataModule* kvGUIDataModule();
