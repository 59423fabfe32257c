#pragma once
// The containment rules of the container kinds, as one table: a rule accepts
// a child whose class is one of the accepted classes or derives from one,
// unless it is (or derives from) one of the excluded classes. Classes are
// compared by name along the child's chain of ancestors, so a rule may name
// element kinds that are not linked into this program.

#include <QtCore/QStringList>

class QMetaObject;

namespace KvContainmentRules {

struct Rule {
  const char* validator;
  QStringList accepted;
  QStringList excluded;
};

const QList<Rule>& Table();
const Rule* Find(const char* validator);

// The class names from className up through its ancestors.
QStringList ChainOf(const QMetaObject* mo);
// The verdict of a rule for a child of that chain; false for an unknown rule.
bool Accepts(const char* validator, const QStringList& chain);

}  // namespace KvContainmentRules
