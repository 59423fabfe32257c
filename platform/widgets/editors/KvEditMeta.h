#pragma once
// Published settings of the editors' properties objects in one line each.
//
//   KV_EP(bool, ReadOnly, "False")     member m_ReadOnly, declared default
//   KV_EPN(QString, Prefix)            member m_Prefix, no declared default
//   KV_EPL(Items)                      member m_Items, a TStrings list
//
// Every write through the property system emits Changed.

#include "platform/base/meta/KvMeta.h"

#define KV_EP(Type, Name, Default)                          \
  Q_PROPERTY(Type Name MEMBER m_##Name NOTIFY Changed)      \
  Q_CLASSINFO("kvd:" #Name, Default)

#define KV_EPN(Type, Name) Q_PROPERTY(Type Name MEMBER m_##Name NOTIFY Changed)

#define KV_EPL(Name)                                        \
  Q_PROPERTY(QStringList Name MEMBER m_##Name NOTIFY Changed) \
  Q_CLASSINFO("kvt:" #Name, "TStrings")
