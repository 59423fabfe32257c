#pragma once
// Declaring a published property in one line.
//
//   KV_PROP(Type, Name, "TDatasetName", "Nazwa źródła danych")       no declared default
//   KV_PROP_D(int, Version, "0", "", "")                             declared default "0"
//   KV_PROP_RO(TKvFields*, Fields, "", "")                           read only (owned objects)
//   KV_PROP_URL(Align, "https://...")                                help link, next to the property
//
// The getter carries the property's name, the setter is Set<Name>. The tag is
// the property's declared type name where it differs from the C++ type: the
// named string types (TDatasetName, TStyleName ...) the inspector offers lists
// for, integer types with identifiers (TColor) and the "Type" written for an
// object-valued property. Defaults are written as stored text: "0", "-1",
// "True", "taLeftJustify", "[svColor,svFont]", "clWindow". A property without
// a declared default is written always (ordinal kinds); floats, strings and
// objects do not use defaults. Everything is read back by KvMetaInfo.

#include <QtCore/QObject>

#define KV_PROP(Type, Name, Tag, Help)                 \
  Q_PROPERTY(Type Name READ Name WRITE Set##Name)      \
  Q_CLASSINFO("kvt:" #Name, Tag)                       \
  Q_CLASSINFO("kvh:" #Name, Help)

#define KV_PROP_D(Type, Name, Default, Tag, Help)      \
  KV_PROP(Type, Name, Tag, Help)                       \
  Q_CLASSINFO("kvd:" #Name, Default)

#define KV_PROP_RO(Type, Name, Tag, Help)              \
  Q_PROPERTY(Type Name READ Name)                      \
  Q_CLASSINFO("kvt:" #Name, Tag)                       \
  Q_CLASSINFO("kvh:" #Name, Help)

#define KV_PROP_URL(Name, Url) Q_CLASSINFO("kvu:" #Name, Url)
