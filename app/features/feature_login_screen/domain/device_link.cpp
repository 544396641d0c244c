/*
 * Turns scanned or typed text into the token and code of a television link. parseDeviceQrPayload
 * splits a scan into the two, effectiveCode picks one of them, and isValidTvCode tests its shape.
 * A scan that is no JSON object is not an error but becomes the token itself.
 */
#include "app/features/feature_login_screen/domain/device_link.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariant>

QString CheckDeviceStatusParams::effectiveCode() const
{
    const QString code = tokenId.trimmed();
    return code.isEmpty() ? token.trimmed() : code;
}

bool isValidTvCode(const QString &text)
{
    // [0-9] refuses Persian digits and the anchors refuse "1234567", while " 012345 " passes
    // because of the trim.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(text.trimmed()).hasMatch();
}

namespace {
// The text form of a JSON value: a number without a fraction as its digits.
std::optional<QString> qrPayloadText(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return std::nullopt;
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // QString::number on a double keeps six significant digits, so 1234567 would become
        // "1.23457e+06"; as a qint64 it stays "1234567".
        const double number = value.toDouble();
        if (number == qint64(number))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(QJsonDocument(value.isObject() ? QJsonDocument(value.toObject())
                                                            : QJsonDocument(value.toArray()))
                                 .toJson(QJsonDocument::Compact));
}
} // namespace

DeviceQrPayload parseDeviceQrPayload(const std::optional<QString> &scanned)
{
    if (!scanned || scanned->trimmed().isEmpty())
        return {};
    const QString text = scanned->trimmed();
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            const QJsonObject object = document.object();
            // A filled "code" wins over the other keys and fills both fields: {"code": 123456}
            // gives "123456" twice. An empty one counts as absent.
            const std::optional<QString> code = qrPayloadText(object, QStringLiteral("code"));
            if (code && !code->isEmpty())
                return {code, code};
            return {qrPayloadText(object, QStringLiteral("token")), qrPayloadText(object, QStringLiteral("token_id"))};
        }
    }
    // Text in braces that does not parse as an object also ends here.
    return {text, std::nullopt};
}
