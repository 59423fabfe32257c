#pragma once
// Names of the script routines that handle events. Nobody registers a
// handler: a component calls the routine of the expected name when its
// owner's script declares one (names compare case-insensitively).
//
//   element events   element's Name + "_On" + event   btnZapisz_OnClick
//   view field       view + "_" + field + "_On" + event  grid_Kwota_OnValidate
//   dataset events   the plain name                   BeforePost
//
// Event names written as the tables of the components give them can be
// resolved with KvScriptEventName::resolve: a name that begins with "_On" is
// put after the element's name; "%s" placeholders take the element's (or the
// view's) name, then the field's; other names stand as they are.

#include <QtCore/QString>

class KvScriptEventName {
 public:
  // name + "_On" + event ("Click" -> "btnOK_OnClick").
  static QString element(const QString& elementName, const QString& event);
  // view + "_" + field + "_On" + event, the "%s_%s_On" form.
  static QString viewField(const QString& viewName, const QString& fieldName, const QString& event);
  // A table name ("_OnClick", "%s_OnKeyDown", "%s_%s_OnValidate", "BeforePost").
  static QString resolve(const QString& tableName, const QString& elementName = {},
                         const QString& fieldName = {});

  // The events of a query whose script error must stop the operation (the
  // call uses KvScriptCallMode::Veto): BeforePost, BeforeDelete, BeforeEdit,
  // BeforeInsert and every "..._OnValidate".
  static bool isVeto(const QString& routineName);
};
