#pragma once
// The page form an object composed for a page belongs to, also when the
// object is a layout item or is owned by one (layout items reach their form
// through the layout control that holds them).

class QObject;

QObject* KvFormOfComposed(QObject* object);
