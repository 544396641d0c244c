#pragma once

#include "toolkit/clock_timer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the support bubbles draw of a message's text, in C++ so it can be
// checked: the text is escaped first, so nothing in it is ever read as
// markup, and only http and https addresses become links.
namespace SupportTextRules {
// The text as styled text: every HTML character escaped, line breaks kept,
// http(s) addresses as links in `linkColour` (underlined).
QString markup(const QString &text, const QString &linkColour);
// Only http and https links are handed to the desktop.
bool isOpenableLink(const QString &url);
// The typewriter's words: the trimmed text split at blank runs; a single
// word longer than 24 characters is cut into pieces of 4.
QStringList typewriterWords(const QString &text);
// The attachment's address under `apiBase`; empty for an id that cannot be
// one path segment ("", "." or "..").
QString attachmentUrl(const QString &apiBase, const QString &attachmentId);
// The label of a message's time: "همین الان" without a time, nothing for a
// time that does not parse, else how long ago it was.
QString timeLabel(const QString &time);
}

// The support views' access to the rules above.
class SupportText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString markup(const QString &text, const QString &linkColour) const
    {
        return SupportTextRules::markup(text, linkColour);
    }
    Q_INVOKABLE QString timeLabel(const QString &time) const { return SupportTextRules::timeLabel(time); }
    Q_INVOKABLE QString attachmentUrl(const QString &attachmentId) const;
    // Hands an http(s) link to the desktop's opener; anything else is left.
    Q_INVOKABLE bool openLink(const QString &url) const;
};

// The word-by-word reveal of an answer: the first word at once, then one
// more every `speedMs` of the platform clock; `completed` follows one tick
// after the last word (at once for a text of one word or none).
class SupportTypewriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int speedMs READ speedMs WRITE setSpeedMs NOTIFY speedMsChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY progressed)
    Q_PROPERTY(bool typing READ typing NOTIFY progressed)

public:
    explicit SupportTypewriter(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int speedMs() const { return m_speedMs; }
    void setSpeedMs(int ms);
    QString shownText() const { return m_words.mid(0, m_shown).join(QLatin1Char(' ')); }
    bool typing() const { return m_shown < m_words.size(); }
    bool isFinished() const { return m_finished; }

    // Starts the reveal (once).
    Q_INVOKABLE void start();

Q_SIGNALS:
    void textChanged();
    void speedMsChanged();
    void progressed();
    void completed();

private:
    void tick();
    void armTimer();
    void finish();

    QString m_text;
    int m_speedMs = 45;
    QStringList m_words;
    int m_shown = 0;
    bool m_started = false;
    bool m_finished = false;
    ClockTimer m_timer;
};
