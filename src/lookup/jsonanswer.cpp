#include "lookup/jsonanswer.h"

#include "lookup/answertext.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace JsonAnswer {

std::optional<QJsonObject> object(QByteArrayView body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QStringList texts(const QJsonValue& array, int most, const QString& member)
{
    QStringList found;
    const QJsonArray values = array.toArray();
    for (qsizetype i = 0; i < values.size() && found.size() < most; ++i) {
        const QJsonValue value = values.at(i);
        const QString text
            = AnswerText::plainValue(member.isEmpty() || !value.isObject() ? value : value[member]);
        if (!text.isEmpty())
            found << text;
    }
    return found;
}

QString firstText(const QJsonValue& array, const QString& member)
{
    const QStringList found = texts(array, 1, member);
    return found.isEmpty() ? QString() : found.front();
}

} // namespace JsonAnswer
