/*
 * Converts a filter criteria tree to compact JSON and back. Saving walks the tree with nodeToJson
 * and valueToJson; reading mirrors it with nodeFromJson and valueFromJson, so a change on one side
 * needs its match on the other. The readers throw BadBytes at the first thing out of place, and
 * readBytes turns that into the one error callers see. The result is built apart from the object's
 * own criteria and assigned only when complete.
 */
#include "framework/ui/views/filter/TKvFilterControlCriteria.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvDecimal.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QTime>

#include <cmath>

namespace {

// Written by saveToBytes and also the highest version readBytes accepts. A missing version reads
// as 0 and is refused.
constexpr int kVersion = 1;
const QString kFormat = QStringLiteral("kavrin-filter");

// Carries no detail, since it only unwinds the recursive readers to the catch in readBytes.
struct BadBytes {};

// Each value becomes an object with its type tag in "t" and its content in "v"; a null or invalid
// value becomes JSON null. The tag is what lets the text 12 and the number 12 come back as
// different types.
QJsonValue valueToJson(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QJsonValue();
  QJsonObject o;
  const QMetaType t = v.metaType();
  // Tested ahead of the switch because the type id of KvDecimal is not a constant that can be a
  // case label; in the default branch it would be tagged as text.
  if (t == QMetaType::fromType<KvDecimal>()) {
    o[QStringLiteral("t")] = QStringLiteral("num");
    o[QStringLiteral("v")] = v.value<KvDecimal>().toString();
    return o;
  }
  switch (t.id()) {
    case QMetaType::Bool: o[QStringLiteral("t")] = QStringLiteral("bool"); o[QStringLiteral("v")] = v.toBool(); break;
    // Written as a string so that a large value such as 9007199254740993 does not depend on a JSON
    // number, which is commonly held as a double and would lose the last digit.
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::UInt: case QMetaType::ULongLong:
      o[QStringLiteral("t")] = QStringLiteral("int");
      o[QStringLiteral("v")] = v.toString();
      break;
    case QMetaType::Double: case QMetaType::Float:
      o[QStringLiteral("t")] = QStringLiteral("float");
      // 17 significant digits are enough for a double to read back exactly, and the C locale fixes
      // the decimal point whatever the user's settings.
      o[QStringLiteral("v")] = QLocale::c().toString(v.toDouble(), 'g', 17);
      break;
    case QMetaType::QDate:
      o[QStringLiteral("t")] = QStringLiteral("date");
      o[QStringLiteral("v")] = v.toDate().toString(Qt::ISODate);
      break;
    case QMetaType::QTime:
      o[QStringLiteral("t")] = QStringLiteral("time");
      o[QStringLiteral("v")] = v.toTime().toString(Qt::ISODateWithMs);
      break;
    case QMetaType::QDateTime:
      o[QStringLiteral("t")] = QStringLiteral("datetime");
      o[QStringLiteral("v")] = v.toDateTime().toString(Qt::ISODateWithMs);
      break;
    default:
      o[QStringLiteral("t")] = QStringLiteral("text");
      o[QStringLiteral("v")] = v.toString();
  }
  return o;
}

// The inverse of valueToJson, strict about it: an unknown tag or content that does not parse is
// refused, not passed on as text. All integer widths come back as qlonglong.
QVariant valueFromJson(const QJsonValue& j) {
  if (j.isNull() || j.isUndefined()) return {};
  if (!j.isObject()) throw BadBytes{};
  const QJsonObject o = j.toObject();
  const QString t = o.value(QStringLiteral("t")).toString();
  const QJsonValue v = o.value(QStringLiteral("v"));
  // The only tag whose content is not a string, so it must be handled before the string check
  // below.
  if (t == u"bool") {
    if (!v.isBool()) throw BadBytes{};
    return v.toBool();
  }
  if (!v.isString()) throw BadBytes{};
  const QString s = v.toString();
  if (t == u"text") return s;
  if (t == u"num") {
    auto b = KvDecimal::fromString(s);
    if (!b) throw BadBytes{};
    return QVariant::fromValue(*b);
  }
  if (t == u"int") {
    bool ok = false;
    const qlonglong i = s.toLongLong(&ok);
    if (!ok) throw BadBytes{};
    return i;
  }
  if (t == u"float") {
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    // A value that parses as infinity or NaN is refused too.
    if (!ok || !std::isfinite(d)) throw BadBytes{};
    return d;
  }
  if (t == u"date") {
    const QDate d = QDate::fromString(s, Qt::ISODate);
    if (!d.isValid()) throw BadBytes{};
    return d;
  }
  if (t == u"time") {
    const QTime tm = QTime::fromString(s, Qt::ISODateWithMs);
    if (!tm.isValid()) throw BadBytes{};
    return tm;
  }
  if (t == u"datetime") {
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) throw BadBytes{};
    return dt;
  }
  throw BadBytes{};
}

QJsonObject nodeToJson(const KvGridFilterNode& n) {
  QJsonObject o;
  if (n.negated) o[QStringLiteral("not")] = true;
  if (n.kind == KvGridFilterNode::Kind::Condition) {
    const KvGridFilterCondition& c = n.condition;
    o[QStringLiteral("field")] = c.fieldName;
    // The operator is stored as its enum number, so renumbering KvGridFilterOp would change the
    // meaning of queries already saved.
    o[QStringLiteral("op")] = static_cast<int>(c.op);
    o[QStringLiteral("value")] = valueToJson(c.value);
    o[QStringLiteral("value2")] = valueToJson(c.value2);
    QJsonArray values;
    for (const QVariant& v : c.values) values.append(valueToJson(v));
    o[QStringLiteral("values")] = values;
    if (!c.expression.isEmpty()) o[QStringLiteral("expression")] = c.expression;
    return o;
  }
  o[QStringLiteral("group")] = n.kind == KvGridFilterNode::Kind::Or ? QStringLiteral("or") : QStringLiteral("and");
  QJsonArray children;
  for (const KvGridFilterNode& c : n.children) children.append(nodeToJson(c));
  o[QStringLiteral("children")] = children;
  return o;
}

// The root has depth 0 and each group adds one, so a node at depth 64 still reads and one at 65 is
// refused. This bounds the recursion on foreign input. The presence of "group" decides between a
// group and a condition.
KvGridFilterNode nodeFromJson(const QJsonValue& j, int depth) {
  if (!j.isObject() || depth > 64) throw BadBytes{};
  const QJsonObject o = j.toObject();
  KvGridFilterNode n;
  if (o.contains(QStringLiteral("group"))) {
    const QString g = o.value(QStringLiteral("group")).toString();
    if (g != u"and" && g != u"or") throw BadBytes{};
    n = KvGridFilterNode::makeGroup(g == u"or" ? KvGridFilterNode::Kind::Or : KvGridFilterNode::Kind::And);
    const QJsonValue children = o.value(QStringLiteral("children"));
    if (!children.isArray()) throw BadBytes{};
    for (const QJsonValue& c : children.toArray()) n.children.push_back(nodeFromJson(c, depth + 1));
  } else {
    KvGridFilterCondition c;
    const QJsonValue field = o.value(QStringLiteral("field"));
    const QJsonValue op = o.value(QStringLiteral("op"));
    if (!field.isString() || !op.isDouble()) throw BadBytes{};
    // toInt gives -1 for a number that is not whole, so an "op" of 2.5 fails the range check
    // below. Expression is the upper bound: an operator numbered after it would not read back.
    const int opValue = op.toInt(-1);
    if (opValue < 0 || opValue > static_cast<int>(KvGridFilterOp::Expression)) throw BadBytes{};
    c.fieldName = field.toString();
    c.op = static_cast<KvGridFilterOp>(opValue);
    c.value = valueFromJson(o.value(QStringLiteral("value")));
    c.value2 = valueFromJson(o.value(QStringLiteral("value2")));
    const QJsonValue values = o.value(QStringLiteral("values"));
    // A condition without "values" is accepted with an empty list; any other non-array is not.
    if (!values.isUndefined()) {
      if (!values.isArray()) throw BadBytes{};
      for (const QJsonValue& v : values.toArray()) c.values << valueFromJson(v);
    }
    c.expression = o.value(QStringLiteral("expression")).toString();
    n = KvGridFilterNode::makeCondition(c);
  }
  // Read last because both branches replace the whole node, which would discard a flag set
  // earlier.
  n.negated = o.value(QStringLiteral("not")).toBool(false);
  return n;
}

}  // namespace

QString TKvFilterControlCriteria::filterText() const { return m_criteria.toText(); }

QByteArray TKvFilterControlCriteria::saveToBytes() const {
  QJsonObject doc;
  doc[QStringLiteral("format")] = kFormat;
  doc[QStringLiteral("version")] = kVersion;
  doc[QStringLiteral("root")] = nodeToJson(m_criteria.root());
  return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

KvGridFilterCriteria TKvFilterControlCriteria::readBytes(const QByteArray& bytes) {
  try {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) throw BadBytes{};
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != kFormat) throw BadBytes{};
    const int version = o.value(QStringLiteral("version")).toInt(0);
    if (version < 1 || version > kVersion) throw BadBytes{};
    KvGridFilterCriteria out;
    KvGridFilterNode root = nodeFromJson(o.value(QStringLiteral("root")), 0);
    // Wraps a lone condition in an And group, so the root handed out is a group whose children can
    // be walked. Its negation stays on the condition.
    if (root.kind == KvGridFilterNode::Kind::Condition)
      root = KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And, {root});
    out.root() = root;
    return out;
  } catch (const BadBytes&) {
    // Quotes at most the first 60 bytes, to keep the message short.
    QString shown = QString::fromUtf8(bytes.left(60));
    RaiseKvError(QStringLiteral("Nieprawidłowe kryteria zapytania [%s]"), {shown});
  }
}

void TKvFilterControlCriteria::loadFromBytes(const QByteArray& bytes) { m_criteria = readBytes(bytes); }
