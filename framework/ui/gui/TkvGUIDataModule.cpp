/*
 * Sets up the program's look and serves the resources windows share. Construction reads the
 * switches, checks that the settings can be written, resolves the options and installs style and
 * palette through ApplyLook; the setters that affect the look change options_ and run ApplyLook
 * again. An event filter on the application replaces the tool tips of widgets with titled ones.
 * Holidays are loaded separately, when first asked for, because they need a database query.
 */
#include "framework/ui/gui/TkvGUIDataModule.h"

#include "framework/core/routines/KvUtils.h"
#include "framework/ui/gui/KvGuiSkins.h"
#include "framework/ui/gui/KvGuiStyles.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

namespace {

// Does not own the module; a QPointer turns null by itself when the object is destroyed.
QPointer<TkvGUIDataModule> g_module;

// The metrics the scroll-bar mode and touch mode change.
class KvGuiProxyStyle : public QProxyStyle {
 public:
  KvGuiProxyStyle(QStyle* base, int scrollBarMode, bool touch)
      : QProxyStyle(base), scrollBarMode_(scrollBarMode), touch_(touch) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // With a base extent of 12, touch mode gives 27 and hybrid gives 8; with 18, hybrid gives 12.
    // The other modes keep the style's own extent.
    if (metric == PM_ScrollBarExtent) {
      if (scrollBarMode_ == sbmTouch) return std::max(value, TkvGUIDataModule::kTouchMinimum);
      if (scrollBarMode_ == sbmHybrid) return std::max(8, value * 2 / 3);
    }
    if (touch_ && (metric == PM_ButtonIconSize || metric == PM_SmallIconSize))
      return std::max(value, TkvGUIDataModule::kTouchMinimum);
    return value;
  }

 private:
  int scrollBarMode_;
  bool touch_;
};

}  // namespace

TkvGUIDataModule* kvGUIDataModule() { return g_module.data(); }

TkvGUIDataModule::TkvGUIDataModule(const QStringList& arguments, QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("kvGUIDataModule"));
  // Set before the other steps, so kvGUIDataModule() already finds the module while they run. The
  // switches must be read before ApplyGUIOptions uses them.
  g_module = this;
  switches_ = kvReadGuiSwitches(arguments);
  EnsureRegistryRoot();
  ApplyGUIOptions();
  // A filter on the application object sees the events of every widget, which is how one module
  // can handle all tool tips.
  if (qApp) qApp->installEventFilter(this);
}

TkvGUIDataModule::~TkvGUIDataModule() {
  if (qApp) qApp->removeEventFilter(this);
  // A module created later has taken over the pointer, and destroying this one must not clear it.
  if (g_module == this) g_module = nullptr;
}

void TkvGUIDataModule::EnsureRegistryRoot() {
  bool ok = false;
  try {
    // The tree exists once its file can be written: an existing file must be
    // writable, a missing one needs a folder we can create and write in.
    KvSettings& settings = KvSettings::user();
    settings.rootKey();
    const QFileInfo file(settings.fileName());
    if (file.exists()) ok = file.isWritable();
    else ok = QDir().mkpath(file.absolutePath()) && QFileInfo(file.absolutePath()).isWritable();
    // The sync is tried only after the checks above passed, and its failure counts like theirs.
    ok = ok && settings.sync();
  } catch (const std::exception&) {
    ok = false;
  }
  // The message only informs; construction goes on with whatever options can be read.
  if (!ok) KvUiService::instance().messageDialog(QStringLiteral("Nie utworzono wymaganego klucza rejestru"), mtError,
                                                 kvButtons({mbOK}), mbOK);
}

void TkvGUIDataModule::ApplyGUIOptions() {
  std::optional<KvSettingsKey> key;
  try {
    key = KvSettings::user().openKey(QStringLiteral("Options"), false);
  } catch (const std::exception&) {
    // Settings that cannot be read are treated as a missing key, so the first-run defaults apply.
    key.reset();
  }
  options_ = kvResolveGuiOptions(switches_, key);
  if (options_.emptyImageList) images_.Clear();
  ApplyLook();
}

void TkvGUIDataModule::ApplyLook() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  // Remembered once, before the first setStyle below; a later call would find our own proxy style
  // here and lose the platform's name.
  if (platformStyleName_.isEmpty()) platformStyleName_ = app->style()->name();
  QString base = options_.nativeStyle ? platformStyleName_ : QStringLiteral("fusion");
  QStyle* style = QStyleFactory::create(base);
  // The factory returns null for a style name it does not know, and Fusion takes its place.
  if (!style) style = QStyleFactory::create(QStringLiteral("fusion"));
  styleName_ = style ? style->name() : QString();
  // The proxy takes ownership of the base style and the application takes ownership of the proxy,
  // so nothing is deleted here. A new proxy is needed each time because it copies the two modes.
  QApplication::setStyle(new KvGuiProxyStyle(style, options_.scrollBarMode, options_.touchMode));
  std::optional<QPalette> palette;
  if (!options_.nativeStyle && options_.useSkin) palette = kvSkinPalette(options_.skinName);
  // A name that is not in the skin table falls back to the default skin.
  if (!palette && !options_.nativeStyle && options_.useSkin) palette = kvSkinPalette(QLatin1String(kKvDefaultSkinName));
  // Has to follow setStyle, since without a skin the palette comes from the style just installed.
  QApplication::setPalette(palette ? *palette : QApplication::style()->standardPalette());
}

void TkvGUIDataModule::SetNativeStyle(bool value) {
  options_.nativeStyle = value;
  ApplyLook();
}

void TkvGUIDataModule::SetUseSkins(bool value) {
  options_.useSkin = value;
  ApplyLook();
}

bool TkvGUIDataModule::SetControllerSkinName(const QString& name) {
  // Checked before anything is changed, so a refused name leaves the options as they were.
  if (!name.isEmpty() && !kvSkinPalette(name)) return false;
  options_.storedSkinName = name;
  if (!name.isEmpty()) options_.skinName = name;
  // An empty name switches skins off but keeps skinName, so SetUseSkins(true) brings the previous
  // skin back. The native flag is not touched: while it is set, the choice is recorded but no skin
  // palette shows.
  options_.useSkin = !name.isEmpty();
  ApplyLook();
  return true;
}

// ApplyLook does not use the kind, so there is nothing to reapply.
void TkvGUIDataModule::SetKind(int value) { options_.kind = value; }

void TkvGUIDataModule::SetScrollBarMode(int value) {
  options_.scrollBarMode = value;
  ApplyLook();
}

int TkvGUIDataModule::TouchAdjusted(int size) const {
  if (!options_.touchMode) return size;
  qreal scale = 1.0;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = app->primaryScreen()) scale = screen->logicalDotsPerInch() / 96.0;
  // At 120 DPI the scale is 1.25 and the minimum 34 (33.75 rounded), so 24 becomes 34 while 40
  // stays 40.
  return std::max(size, qRound(kTouchMinimum * scale));
}

const KvGuiStyle* TkvGUIDataModule::Style(const QString& name) const { return kvFindGuiStyle(name); }

void TkvGUIDataModule::SchedulerHolidaysInitialize() {
  if (holidaysInitialized_) return;
  const std::unique_ptr<KvQueryDataSet> rows = GetTable(QStringLiteral("SELECT * FROM kdw"), QVariant());
  // Rows are gathered in a local value and appended after the loop, so an exception halfway leaves
  // holidays_ unchanged and a later call can try again.
  KvHolidayLocation location{QLatin1String(kHolidaysLocation), true, {}};
  KvField* text = rows->fieldByName(QStringLiteral("opis"));
  KvField* day = rows->fieldByName(QStringLiteral("dzien"));
  for (rows->first(); !rows->eof(); rows->next())
    {
    const QVariant v = day->value();
    // The column can arrive as a plain date or with a time; the time part is dropped.
    const QDate date = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    location.holidays.append(KvHoliday{date, text->asString()});
  }
  holidays_.Locations().append(location);
  holidaysInitialized_ = true;
}

QString TkvGUIDataModule::HintText(const QString& hint) {
  // The hint is escaped, so markup in it shows as typed. Both values go in through one arg call,
  // so a "%1" inside the hint is not replaced.
  return QStringLiteral("<b>%1</b><br/>%2").arg(QLatin1String(kHintTitle), hint.toHtmlEscaped());
}

bool TkvGUIDataModule::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets without a tip of their own fall through to normal handling, which lets views show
    // tips for single items.
    if (widget && !widget->toolTip().isEmpty()) {
      auto* help = static_cast<QHelpEvent*>(event);
      QToolTip::showText(help->globalPos(), HintText(widget->toolTip()), widget);
      // Stops the event here; otherwise the widget would show its plain tip over this one.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
