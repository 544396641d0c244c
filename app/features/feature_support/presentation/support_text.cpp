/*
 * Prepares chat text for display and plays an answer word by word. The rules are free functions
 * without state of their own; SupportText adds what needs the app around them, the API base and
 * the link opener. The typewriter fixes its word list at start and then only moves a count
 * forward, one re-armed timer step at a time, so the visible text is derived from that list and
 * the count.
 */
#include "app/features/feature_support/presentation/support_text.h"

#include "toolkit/service_registry.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/services/seams_messages.h"
#include "app/core/utils/utils.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Escaping has to come first: the other way round, the inserted line-break tags would be escaped
// too and show up as text.
QString escapedText(const QString &text) { return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }
} // namespace

QString SupportTextRules::markup(const QString &text, const QString &linkColour)
{
    static const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"']+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Punctuation that ends a sentence is not part of the address.
    static const QString trailing = QStringLiteral(".,;:!?)]}،؛؟»");
    QString out;
    // End of the part of `text` that has already been written to `out`.
    qsizetype at = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString url = match.captured();
        // An address ending in "/x)." loses the full stop and then the bracket. `at` is later set
        // just after the x, so both characters come out as plain text.
        while (!url.isEmpty() && trailing.contains(url.back()))
            url.chop(1);
        const QUrl parsed(url, QUrl::StrictMode);
        // `at` is not moved here, so a rejected match is written as plain text together with the
        // next piece.
        if (!parsed.isValid() || parsed.host().isEmpty())
            continue;
        out += escapedText(text.mid(at, match.capturedStart() - at));
        const QString shown = url.toHtmlEscaped();
        // Both values go in with one arg call. With chained calls, a percent sequence inside the
        // address could be taken for a place marker.
        out += QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline\">%1</a>")
                   .arg(shown, linkColour.toHtmlEscaped());
        at = match.capturedStart() + url.size();
    }
    out += escapedText(text.mid(at));
    return out;
}

bool SupportTextRules::isOpenableLink(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QStringList SupportTextRules::typewriterWords(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    // 25 characters give seven pieces, the last of one character. A text of several words is not
    // cut, however long they are.
    if (words.size() == 1 && words.first().size() > 24) {
        const QString word = words.first();
        words.clear();
        for (qsizetype i = 0; i < word.size(); i += 4)
            words << word.mid(i, 4);
    }
    return words;
}

QString SupportTextRules::attachmentUrl(const QString &apiBase, const QString &attachmentId)
{
    // Percent-encoding turns a slash into %2F but leaves dots alone, so these two ids would
    // otherwise act as path steps.
    if (attachmentId.isEmpty() || attachmentId == QLatin1String(".") || attachmentId == QLatin1String(".."))
        return QString();
    return apiBase + QStringLiteral("/api/support/attachments/") + QString::fromLatin1(QUrl::toPercentEncoding(attachmentId));
}

QString SupportTextRules::timeLabel(const QString &time)
{
    if (time.trimmed().isEmpty())
        return QStringLiteral("همین الان");
    QDateTime parsed = QDateTime::fromString(time.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(time.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return QString();
    return Utils::timeAgo(parsed);
}

QString SupportText::attachmentUrl(const QString &attachmentId) const
{
    return SupportTextRules::attachmentUrl(ApiBaseUrlResolver::resolve(), attachmentId);
}

bool SupportText::openLink(const QString &url) const
{
    if (!SupportTextRules::isOpenableLink(url))
        return false;
    UrlLauncher *launcher = findSeam<UrlLauncher>();
    return launcher && launcher->launch(QUrl(url));
}

SupportTypewriter::SupportTypewriter(QObject *parent) : QObject(parent) {}

void SupportTypewriter::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // After the start the word list is frozen: a later text changes `text` but not the words being
    // revealed.
    if (!m_started)
        m_words = SupportTextRules::typewriterWords(text);
    Q_EMIT textChanged();
}

void SupportTypewriter::setSpeedMs(int ms)
{
    if (ms == m_speedMs || ms <= 0)
        return;
    m_speedMs = ms;
    Q_EMIT speedMsChanged();
}

void SupportTypewriter::start()
{
    if (m_started)
        return;
    m_started = true;
    m_words = SupportTextRules::typewriterWords(m_text);
    if (!m_words.isEmpty()) {
        m_shown = 1;
        Q_EMIT progressed();
    }
    if (m_words.size() < 2) {
        finish();
        return;
    }
    armTimer();
}

void SupportTypewriter::tick()
{
    if (m_finished)
        return;
    // Three words at 45 ms: the first shows at the start, the others at 45 and 90 ms, and the tick
    // at 135 ms finds none left and finishes.
    if (m_shown < m_words.size()) {
        ++m_shown;
        Q_EMIT progressed();
    } else {
        finish();
        return;
    }
    armTimer();
}

void SupportTypewriter::armTimer()
{
    // The guarded pointer makes the callback do nothing once this object is gone. The speed is
    // read at each arming, so a change takes effect from the next step.
    QPointer<SupportTypewriter> self(this);
    m_timer.start(m_speedMs, [self] {
        if (self)
            self->tick();
    });
}

void SupportTypewriter::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a second call, even one made from a handler of `completed`, emits
    // nothing more.
    m_finished = true;
    m_timer.stop();
    Q_EMIT completed();
}
