#pragma once
// The designer tabs' actions: each one a direct child of the designer window,
// found again by its object name.

#include <QtCore/QString>

#include <functional>

class QObject;
class TKvAction;

// Makes an action of `owner` named `name` with that caption and image of the
// shared list (none for a negative index) that runs `run`.
TKvAction* KvDesignerMakeAction(QObject* owner, const QString& name, const QString& caption, int image,
                                std::function<void()> run);
// The action of `owner` with that name; nullptr when there is none.
TKvAction* KvDesignerFindAction(const QObject* owner, const QString& name);
