#include "app/core/utils/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace RecordJson {

JsonTypeError typeError(const QString &record, const QString &key, const QString &expected, const QVariant &found)
{
    return JsonTypeError(QStringLiteral("%1: \"%2\" must be %3 or null, found %4")
                             .arg(record, key, expected, kindName(kindOf(found))));
}

Kind kindOf(const QVariant &value)
{
    if (!value.isValid())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::List;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return Kind::Map;
    case QMetaType::QJsonValue:
        return kindOf(fromJsonValue(value.value<QJsonValue>()));
    case QMetaType::QJsonObject:
        return Kind::Map;
    case QMetaType::QJsonArray:
        return Kind::List;
    default:
        return Kind::Other;
    }
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real number");
    case Kind::Boolean: return QStringLiteral("boolean");
    case Kind::List: return QStringLiteral("list");
    case Kind::Map: return QStringLiteral("object");
    case Kind::Other: break;
    }
    return QStringLiteral("value of unknown type");
}

bool isNull(const QVariant &value)
{
    return kindOf(value) == Kind::Null;
}

namespace {

constexpr int kMaxDepth = 512;

class Parser
{
public:
    explicit Parser(const QByteArray &text) : m_text(text) {}

    std::optional<QVariant> run(QString *error)
    {
        skipSpace();
        QVariant value;
        if (!parseValue(value, 0))
            return fail(error);
        skipSpace();
        if (m_pos != m_text.size()) {
            m_error = QStringLiteral("unexpected text after the value");
            return fail(error);
        }
        return value;
    }

private:
    std::optional<QVariant> fail(QString *error)
    {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(m_error).arg(m_pos);
        return std::nullopt;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    bool expectWord(const char *word)
    {
        const qsizetype len = qsizetype(qstrlen(word));
        if (m_text.mid(m_pos, len) != QByteArray(word)) {
            m_error = QStringLiteral("invalid literal");
            return false;
        }
        m_pos += len;
        return true;
    }

    bool parseValue(QVariant &out, int depth)
    {
        if (depth > kMaxDepth) {
            m_error = QStringLiteral("nesting too deep");
            return false;
        }
        switch (peek()) {
        case '{': return parseObject(out, depth + 1);
        case '[': return parseArray(out, depth + 1);
        case '"': {
            QString s;
            if (!parseString(s))
                return false;
            out = s;
            return true;
        }
        case 't':
            out = true;
            return expectWord("true");
        case 'f':
            out = false;
            return expectWord("false");
        case 'n':
            out = QVariant::fromValue(nullptr);
            return expectWord("null");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber(out);
            m_error = atEnd() ? QStringLiteral("unexpected end of text")
                              : QStringLiteral("unexpected character");
            return false;
        }
    }

    bool parseObject(QVariant &out, int depth)
    {
        ++m_pos; // {
        QVariantMap map;
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            out = map;
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') {
                m_error = QStringLiteral("expected a key");
                return false;
            }
            QString key;
            if (!parseString(key))
                return false;
            skipSpace();
            if (peek() != ':') {
                m_error = QStringLiteral("expected ':'");
                return false;
            }
            ++m_pos;
            skipSpace();
            QVariant value;
            if (!parseValue(value, depth))
                return false;
            map.insert(key, value);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                out = map;
                return true;
            }
            m_error = QStringLiteral("expected ',' or '}'");
            return false;
        }
    }

    bool parseArray(QVariant &out, int depth)
    {
        ++m_pos; // [
        QVariantList list;
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            out = list;
            return true;
        }
        for (;;) {
            skipSpace();
            QVariant value;
            if (!parseValue(value, depth))
                return false;
            list.append(value);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                out = list;
                return true;
            }
            m_error = QStringLiteral("expected ',' or ']'");
            return false;
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool readHex4(char16_t &unit)
    {
        if (m_pos + 4 > m_text.size()) {
            m_error = QStringLiteral("short \\u escape");
            return false;
        }
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(m_text.at(m_pos + i));
            if (d < 0) {
                m_error = QStringLiteral("bad \\u escape");
                return false;
            }
            unit = char16_t(unit * 16 + d);
        }
        m_pos += 4;
        return true;
    }

    bool flushRaw(QString &out, qsizetype from)
    {
        if (from == m_pos)
            return true;
        QStringDecoder decoder(QStringDecoder::Utf8);
        out += decoder.decode(QByteArrayView(m_text).sliced(from, m_pos - from));
        if (decoder.hasError()) {
            m_error = QStringLiteral("invalid UTF-8");
            return false;
        }
        return true;
    }

    bool parseString(QString &out)
    {
        ++m_pos; // opening quote
        qsizetype runStart = m_pos;
        while (!atEnd()) {
            const unsigned char c = uchar(m_text.at(m_pos));
            if (c == '"') {
                if (!flushRaw(out, runStart))
                    return false;
                ++m_pos;
                return true;
            }
            if (c < 0x20) {
                m_error = QStringLiteral("control character in text");
                return false;
            }
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            if (!flushRaw(out, runStart))
                return false;
            ++m_pos; // backslash
            if (atEnd())
                break;
            const char e = m_text.at(m_pos++);
            switch (e) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!readHex4(unit))
                    return false;
                out += QChar(unit);
                break;
            }
            default:
                m_error = QStringLiteral("bad escape");
                return false;
            }
            runStart = m_pos;
        }
        m_error = QStringLiteral("unterminated text");
        return false;
    }

    bool parseNumber(QVariant &out)
    {
        const qsizetype start = m_pos;
        bool whole = true;
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0') {
            ++m_pos;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        } else {
            m_error = QStringLiteral("bad number");
            return false;
        }
        if (peek() == '.') {
            whole = false;
            ++m_pos;
            if (!(peek() >= '0' && peek() <= '9')) {
                m_error = QStringLiteral("bad number");
                return false;
            }
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!(peek() >= '0' && peek() <= '9')) {
                m_error = QStringLiteral("bad number");
                return false;
            }
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
        }
        const QByteArray literal = m_text.mid(start, m_pos - start);
        if (whole) {
            bool ok = false;
            const qlonglong n = literal.toLongLong(&ok);
            if (ok) {
                out = n;
                return true;
            }
        }
        bool ok = false;
        const double d = literal.toDouble(&ok);
        if (!ok && !std::isinf(d)) {
            m_error = QStringLiteral("bad number");
            return false;
        }
        out = d;
        return true;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

QString compactJson(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return QString();
}

} // namespace

std::optional<QVariant> decode(const QByteArray &text, QString *error)
{
    return Parser(text).run(error);
}

std::optional<QVariantMap> decodeObject(const QByteArray &text, QString *error)
{
    const auto value = decode(text, error);
    if (!value)
        return std::nullopt;
    if (kindOf(*value) != Kind::Map) {
        if (error)
            *error = QStringLiteral("the JSON text is not an object");
        return std::nullopt;
    }
    return value->toMap();
}

QVariant fromJsonValue(const QJsonValue &value)
{
    // QJsonValue::toVariant keeps whole-valued numbers as qlonglong and maps
    // null to a QVariant holding nullptr.
    return value.toVariant();
}

QVariantMap fromJsonObject(const QJsonObject &object)
{
    return object.toVariantMap();
}

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        // Whole values print all their digits and one fractional zero.
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponents without padding zeros: 1.5e-7, not 1.5e-07.
    static const QRegularExpression paddedExponent(QStringLiteral("e([+-])0+(\\d)"));
    text.replace(paddedExponent, QStringLiteral("e\\1\\2"));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> textForm(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        return std::nullopt;
    case Kind::Text:
        return value.toString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Real:
        return decimalText(value.toDouble());
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::List:
    case Kind::Map:
        return compactJson(value);
    case Kind::Other:
        break;
    }
    return value.toString();
}

std::optional<QString> textFormAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return textForm(*it);
}

namespace {
QVariant valueAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : *it;
}

QVariantList listOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonArray)
        return v.value<QJsonArray>().toVariantList();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toArray().toVariantList();
    return v.toList();
}

QVariantMap mapOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonObject)
        return v.value<QJsonObject>().toVariantMap();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toObject().toVariantMap();
    return v.toMap();
}

// The strict read of one key: nothing when it is absent or null, `convert`
// of its value when it is of the `wanted` kind, and a JsonTypeError that
// names `expected` for any other kind.
template<typename Convert>
auto strictAt(const QVariantMap &map, const QString &key, const QString &record, Kind wanted,
              const QString &expected, Convert convert) -> std::optional<decltype(convert(QVariant()))>
{
    const QVariant v = valueAt(map, key);
    const Kind kind = kindOf(v);
    if (kind == Kind::Null)
        return std::nullopt;
    if (kind != wanted)
        throw typeError(record, key, expected, v);
    return convert(v);
}
}

std::optional<QString> optText(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Text, QStringLiteral("text"),
                    [](const QVariant &v) { return v.toString(); });
}

std::optional<qint64> optInteger(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Integer, QStringLiteral("an integer"),
                    [](const QVariant &v) { return v.toLongLong(); });
}

std::optional<bool> optBool(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Boolean, QStringLiteral("a boolean"),
                    [](const QVariant &v) { return v.toBool(); });
}

std::optional<QVariantList> optList(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::List, QStringLiteral("a list"), listOf);
}

std::optional<QVariantMap> optMap(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Map, QStringLiteral("an object"), mapOf);
}

QVariantMap requireMapElement(const QVariant &element, const QString &key, const QString &record)
{
    if (kindOf(element) != Kind::Map) {
        throw JsonTypeError(QStringLiteral("%1: every element of \"%2\" must be an object, found %3")
                                .arg(record, key, kindName(kindOf(element))));
    }
    return mapOf(element);
}

QJsonValue jsonText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonInteger(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonBool(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace RecordJson
