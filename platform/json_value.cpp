/*
 * Reads JSON text into QVariant values and turns variants back into text. A recursive-descent
 * parser works over the raw UTF-8 bytes, moving one shared position forward; the first error stops
 * it, and a partial value is never handed out. It keeps whole numbers apart from reals, so 1 and
 * 1.0 decode to different kinds. The functions after it sort variants into kinds by their stored
 * type, and the conversions branch on that kind, so maps, lists and the Qt JSON classes are
 * treated alike.
 */
#include "platform/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace JsonValue {

// Goes by the stored type, not by what the variant could convert to: the text "12" is Text, and a
// null QString is Text too, since its variant is valid. Types without a case, QByteArray among
// them, are Other.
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
        // The wrapper can hold a value of any JSON type, so it is unwrapped and sorted again.
        // toVariant gives a plain Qt type, which ends the recursion after one step.
        return kindOf(value.value<QJsonValue>().toVariant());
    case QMetaType::QJsonObject:
        return Kind::Map;
    case QMetaType::QJsonArray:
        return Kind::List;
    default:
        return Kind::Other;
    }
}

bool isInteger(const QVariant &value) { return kindOf(value) == Kind::Integer; }

bool isNumber(const QVariant &value)
{
    const Kind kind = kindOf(value);
    return kind == Kind::Integer || kind == Kind::Real;
}

// Narrower than QVariant::isNull, which is also true for some typed values. Here only an invalid
// variant, a nullptr or a QJsonValue that unwraps to one of these counts.
bool isNull(const QVariant &value)
{
    return kindOf(value) == Kind::Null;
}

namespace {

// Bounds the recursion, so deeply nested input ends in an error instead of exhausting the call
// stack.
constexpr int kMaxDepth = 512;

// Holds the text by reference, so the bytes must outlive the parser. One object serves one run, as
// the position is never reset. Each parse method returns false with m_error set, and its caller
// must then give up at once, leaving m_pos where the trouble was found.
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
        // A complete value must use up the whole text apart from white space: "{} x" is refused
        // here, and so is "012", whose number ends after the 0.
        if (m_pos != m_text.size()) {
            m_error = QStringLiteral("unexpected text after the value");
            return fail(error);
        }
        return value;
    }

private:
    std::optional<QVariant> fail(QString *error)
    {
        // The offset counts bytes from 0, not characters. "[1 2]" gives "expected ',' or ']' at
        // offset 3", the position of the 2.
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(m_error).arg(m_pos);
        return std::nullopt;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives a zero byte at the end, so callers can test the next character without a bounds check.
    // A zero byte within the text looks the same, so atEnd must tell the two apart.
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
        // mid stops at the end of the text, so a cut-off "tru" compares unequal rather than
        // reading past it. The position stays put on failure, and the error points at the start of
        // the word.
        if (m_text.mid(m_pos, len) != QByteArray(word)) {
            m_error = QStringLiteral("invalid literal");
            return false;
        }
        m_pos += len;
        return true;
    }

    bool parseValue(QVariant &out, int depth)
    {
        // depth is the number of containers around this value. A value inside 512 of them is still
        // read; one inside 513 is refused.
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
            // Set before the word has been checked; a failed check makes the caller drop it.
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
        // After a comma the loop demands another key, so "{"a":1,}" fails with "expected a key" at
        // the brace.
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
            // A repeated key replaces the earlier value, so {"a":1,"a":2} yields 2. QVariantMap
            // sorts by key, so the order in the text is lost.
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
            // Also refuses a trailing comma: in "[1,]" the bracket cannot begin a value.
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
        // Must come before the loop, which reads four bytes without further bounds checks.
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
            // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 14, then 14 * 16
            // + 9 = 233.
            unit = char16_t(unit * 16 + d);
        }
        m_pos += 4;
        return true;
    }

    // Decodes the plain bytes from `from` up to the current position and appends them. Runs end at
    // a quote or a backslash, bytes that never occur inside a multi-byte UTF-8 character, so no
    // valid character is split between two runs.
    bool flushRaw(QString &out, qsizetype from)
    {
        if (from == m_pos)
            return true;
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The conversion takes place as the result is appended, so hasError has a meaning only
        // after this line.
        out += decoder.decode(QByteArrayView(m_text).sliced(from, m_pos - from));
        if (decoder.hasError()) {
            m_error = QStringLiteral("invalid UTF-8");
            return false;
        }
        return true;
    }

    // Expects the position on the opening quote. Plain bytes are gathered into runs and decoded
    // together, with escapes added between them: for a\nb the run "a" is flushed at the backslash,
    // the line feed is added, and "b" is flushed at the closing quote.
    bool parseString(QString &out)
    {
        ++m_pos; // opening quote
        qsizetype runStart = m_pos;
        while (!atEnd()) {
            // Unsigned, because where char is signed the bytes of non-ASCII characters would be
            // negative and fail the control character test below.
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
            // The next run starts behind the escape; otherwise its raw bytes would be decoded as
            // text as well.
            runStart = m_pos;
        }
        m_error = QStringLiteral("unterminated text");
        return false;
    }

    // Checks the JSON grammar by hand before converting, since Qt's conversions accept more forms,
    // such as a leading plus. A fraction or an exponent makes the number real even when its value
    // is whole, so 1e3 becomes the double 1000.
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
            // A whole number outside the 64-bit range, such as 9223372036854775808, falls through
            // and is kept as a double, with a double's precision.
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

// QJsonDocument takes only an object or an array at the top, so anything else gives a null string.
QString compactJson(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return QString();
}

QVariantMap mapOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QJsonObject)
        return value.value<QJsonObject>().toVariantMap();
    if (value.typeId() == QMetaType::QJsonValue)
        return value.value<QJsonValue>().toObject().toVariantMap();
    return value.toMap();
}

} // namespace

// `error` may be null, and is written only on failure.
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

// Never fails: a blank body becomes null, valid JSON its value, and anything else the body as
// text, untrimmed. So 12 gives an integer, while hello gives a text.
QVariant decodeBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QVariant::fromValue(nullptr);
    if (auto value = decode(body))
        return *value;
    return QString::fromUtf8(body);
}

std::optional<QVariantMap> objectIn(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Map:
        return mapOf(value);
    case Kind::Text:
        return decodeObject(value.toString().toUtf8());
    case Kind::Other:
        // kindOf has no case for byte arrays, so they arrive as Other and are parsed as JSON text
        // here.
        if (value.typeId() == QMetaType::QByteArray)
            return decodeObject(value.toByteArray());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Below this bound 1e20 prints as 100000000000000000000.0; from 1e21 on the exponent form
    // below is used.
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        // Whole values print all their digits and one fractional zero.
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    }
    // Uses the fewest digits that read back as the same double, so 0.1 stays 0.1.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponents without padding zeros: 1.5e-7, not 1.5e-07.
    static const QRegularExpression paddedExponent(QStringLiteral("e([+-])0+(\\d)"));
    // Only zeros straight after the sign go, and one digit always remains: e-10 and e+100 are
    // untouched.
    text.replace(paddedExponent, QStringLiteral("e\\1\\2"));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Null gives no text at all, which callers can tell apart from an empty text. Lists and maps come
// out as compact JSON, and reals keep a fraction or an exponent: the integer 5 gives "5", the
// double 5 gives "5.0".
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
    // Types without a kind of their own rely on QVariant's conversion, which gives an empty string
    // where none exists.
    return value.toString();
}

} // namespace JsonValue
