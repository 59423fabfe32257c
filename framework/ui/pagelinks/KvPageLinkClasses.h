#pragma once
// The page-link classes with the names the designer offers, in order:
// "DockedPageLink", "ModalPageLink", "DynamicPageLink". Owners create their
// link by class name. Made on first use, which also registers the link and
// command-parameter classes for streaming.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct QMetaObject;
class QObject;
class TKvCustomPageLink;

struct KvPageLinkClass {
  const QMetaObject* metaObject = nullptr;
  QString displayName;
  QString className() const;
};

class KvPageLinkClassRegistry {
 public:
  void Register(const QMetaObject* metaObject, const QString& displayName);
  void Unregister(const QMetaObject* metaObject);
  const QList<KvPageLinkClass>& Classes() const { return classes_; }
  QStringList DisplayNames() const;
  // The class of that class name (exact), or nullptr.
  const QMetaObject* FindClass(const QString& className) const;
  // The class with that display name (exact), or nullptr.
  const QMetaObject* FindByDisplayName(const QString& displayName) const;
  // A new link of the named class; nullptr for an unknown name.
  TKvCustomPageLink* CreateLink(const QString& className, QObject* parent = nullptr) const;

 private:
  QList<KvPageLinkClass> classes_;
};

KvPageLinkClassRegistry& PageLinkClasses();
