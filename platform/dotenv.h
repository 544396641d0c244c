#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The dotenv-style configuration reader. Lines are KEY=VALUE; "#" starts a
// comment; values may be quoted with ' or "; "export " before a key is
// ignored. The files are looked up in the folder named by LUNAVEO_CONFIG_DIR,
// else in the current folder.
//
// When no file loaded the environment is empty and every read answers absent.
class DotEnv
{
public:
    static DotEnv &instance();

    // Loads `fileName` (relative names are resolved in configDir()). On
    // failure answers false and sets `error`; the loaded values are unchanged.
    bool load(const QString &fileName, QString *error = nullptr);
    // Parses dotenv text into a map.
    static QHash<QString, QString> parse(const QString &text);

    bool isLoaded() const { return m_loaded; }
    std::optional<QString> get(const QString &key) const;
    QString value(const QString &key, const QString &fallback = QString()) const;
    bool has(const QString &key) const { return m_values.contains(key); }

    // Tests and scripts set values directly.
    void setValues(const QHash<QString, QString> &values);
    void set(const QString &key, const QString &value);
    void unset(const QString &key);
    void clear();

    static QString configDir();

private:
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

// Shorthand for DotEnv::instance().get(key).
std::optional<QString> envValue(const QString &key);

// A switch value is on when it is "true" in any letter case, or exactly "1".
bool isSwitchOn(const QString &value);
// The environment switch `key`: present and on.
bool envSwitch(const QString &key);
