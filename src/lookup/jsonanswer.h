#pragma once

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Small helpers of the readers of on-line catalogues' answers.
namespace JsonAnswer {

// The object a body holds; nothing for a body that is not a JSON object.
std::optional<QJsonObject> object(QByteArrayView body);

// The plain texts of an array's first elements, each a string or an object
// with a member of that name ({"name": "..."}); empty texts left out.
QStringList texts(const QJsonValue& array, int most, const QString& member = QString());

// The first of those texts, or an empty text.
QString firstText(const QJsonValue& array, const QString& member = QString());

} // namespace JsonAnswer
