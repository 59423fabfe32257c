#pragma once
// Which properties the designer's object inspector shows: every published
// property except a container's child list, a page's images and script
// (edited in their own windows), an image combo's images and a statement's
// SQL (the statements tab edits it in its own memo).

class QObject;
struct KvPropInfo;

bool KvDesignerPropertyFilter(const QObject* owner, const KvPropInfo& info);
