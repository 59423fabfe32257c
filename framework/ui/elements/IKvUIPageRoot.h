#pragma once
// What an element tree needs of the page at its root: the page's GUID (user
// layouts are stored under it) and its modified flag. The page definition
// implements it; Changed of an element reaches the first ancestor that does.

#include <QtCore/QObject>
#include <QtCore/QString>

class IKvUIPageRoot {
 public:
  virtual ~IKvUIPageRoot() = default;
  virtual QString GetPageGUID() const = 0;
  virtual void SetPageGUID(const QString& guid) = 0;
  virtual bool GetPageModified() const = 0;
  virtual void SetPageModified(bool modified) = 0;
};

Q_DECLARE_INTERFACE(IKvUIPageRoot, "{B0E6F7A2-5C1D-4E7B-9A3F-2D8C4B1E6A90}")
