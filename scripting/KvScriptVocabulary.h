#pragma once
// The plain vocabulary of the system's scripts: category names of the global
// functions, types, constants, enumerations and sets. Registered into the
// library engine (KvScriptLibrary) by the first library module. A type or
// constant whose name an earlier module (or the standard library) already
// knows is skipped and keeps its earlier value; enumerations and sets are
// always added.

#include <QtCore/QString>

class KvScriptEngine;

namespace KvScriptCategory {
inline const QString String = QStringLiteral("ctString");
inline const QString Date = QStringLiteral("ctDate");
inline const QString Conv = QStringLiteral("ctConv");
inline const QString Format = QStringLiteral("ctFormat");
inline const QString Math = QStringLiteral("ctMath");
inline const QString Other = QStringLiteral("ctOther");
}  // namespace KvScriptCategory

// The clipboard formats for pictures and components. A window system may hand
// out numbers from $C000 up at start-up; here they are fixed, so scripts and the clipboard class agree for every run.
constexpr int kvClipboardFormatPicture = 0xC001;
constexpr int kvClipboardFormatComponent = 0xC002;
// The private clipboard format of copied components (CF_COMPONENT).
constexpr const char* kvClipboardComponentMime = "application/x-kavrin-component";

class KvScriptVocabulary {
 public:
  // Types, constants, enumerations and sets, in their registration order; the
  // enumerations that belong next to classes (TDataSetState, TUpdateStatus,
  // TcxPivotGridSummaryType, TdxWizardControlButtonKind, TIEAcquireApi,
  // TDataFieldImageFormat) come with the class table.
  static void install(KvScriptEngine& engine);
  // The enumerations registered with the class table, by their class.
  static void installDataSetEnums(KvScriptEngine& engine);
  static void installPivotEnums(KvScriptEngine& engine);
  static void installWizardEnums(KvScriptEngine& engine);
  static void installWizardPageEnums(KvScriptEngine& engine);
  // TLocateOptions and TFieldType (names and ordinals of the data-access
  // layer) when no earlier module registered them.
  static void installDataAccessTypes(KvScriptEngine& engine);
};
