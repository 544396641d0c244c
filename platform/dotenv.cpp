/*
 * Parses KEY=VALUE text into a map and answers reads from it; the free functions go through one
 * process-wide instance. load() replaces the whole map, while set() and unset() change single
 * keys. Lines that do not parse are skipped without an error.
 */
#include "platform/dotenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

DotEnv &DotEnv::instance()
{
    static DotEnv env;
    return env;
}

QString DotEnv::configDir()
{
    const QString dir = qEnvironmentVariable("LUNAVEO_CONFIG_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QHash<QString, QString> DotEnv::parse(const QString &text)
{
    QHash<QString, QString> values;
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // At least one character must precede the sign, so "=x" and a line without "=" are both
        // skipped.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keyPattern.match(key).hasMatch())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))) {
            const QChar quote = value.front();
            // Searches from 1 to pass the opening quote. Text after the closing quote is dropped,
            // so 'a b' # note gives a b. Without a closing quote the value stays as it is, opening
            // quote included.
            const int end = value.indexOf(quote, 1);
            if (end > 0) {
                value = value.mid(1, end - 1);
                // Only double quotes turn a backslash and n into a line break; single quotes keep
                // both characters.
                if (quote == QLatin1Char('"'))
                    value.replace(QLatin1String("\\n"), QLatin1String("\n"));
            }
        } else {
            // An unquoted value ends at " #".
            const int hash = value.indexOf(QLatin1String(" #"));
            // The space is required: a#b stays whole, while a #b becomes a.
            if (hash >= 0)
                value = value.left(hash).trimmed();
        }
        // A key given twice keeps its last value.
        values.insert(key, value);
    }
    return values;
}

bool DotEnv::load(const QString &fileName, QString *error)
{
    const QString path = QDir::isAbsolutePath(fileName) ? fileName : QDir(configDir()).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    m_values = parse(QString::fromUtf8(file.readAll()));
    m_loaded = true;
    return true;
}

std::optional<QString> DotEnv::get(const QString &key) const
{
    // Tells an absent key from an empty one: after KEY= this answers an empty string, not nullopt.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

QString DotEnv::value(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

void DotEnv::setValues(const QHash<QString, QString> &values)
{
    m_values = values;
    m_loaded = true;
}

void DotEnv::set(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    m_loaded = true;
}

void DotEnv::unset(const QString &key) { m_values.remove(key); }

void DotEnv::clear()
{
    m_values.clear();
    m_loaded = false;
}

std::optional<QString> envValue(const QString &key) { return DotEnv::instance().get(key); }

bool isSwitchOn(const QString &value)
{
    return value.toLower() == QLatin1String("true") || value == QLatin1String("1");
}

bool envSwitch(const QString &key)
{
    const auto value = envValue(key);
    // An absent key counts as off, and so does a value such as "yes" or "on".
    return value && isSwitchOn(*value);
}
