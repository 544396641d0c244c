#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/features/feature_video_player/domain/subtitle_spam_sources.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/service_registry.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
// ECMAScript's white space and line terminators (what \s matches there).
const QString jsSpaceSet = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
const QString jsDot = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

bool isJsSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x20 || u == 0xA0 || u == 0x1680
           || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
           || u == 0x3000 || u == 0xFEFF;
}

// Trims ECMAScript white space and the byte-order mark.
QString jsTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isJsSpace(text.at(begin)))
        ++begin;
    while (end > begin && isJsSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

const QRegularExpression &blankLineSeparator()
{
    static const QRegularExpression re(QStringLiteral("\\n[") + jsSpaceSet + QStringLiteral("]*\\n"));
    return re;
}

QList<QRegularExpression> compileCaseSensitive(const QStringList &sources)
{
    QList<QRegularExpression> out;
    for (const QString &source : sources) {
        QRegularExpression re(QStringLiteral("(*LIMIT_MATCH=%1)").arg(SubtitleSpamFilter::matchLimit)
                              + SubtitleSpamFilter::translateEcmaScript(source));
        if (re.isValid())
            out.append(re);
    }
    return out;
}

QStringList sourcesOf(const auto &table)
{
    QStringList out;
    for (const char16_t *source : table)
        out << QString::fromUtf16(source);
    return out;
}
} // namespace

QString SubtitleSpamFilter::translateEcmaScript(const QString &source)
{
    QString out;
    out.reserve(source.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\\') && i + 1 < source.size()) {
            const QChar next = source.at(i + 1);
            if (next == QLatin1Char('u') && i + 5 < source.size()) {
                const QString hex = source.mid(i + 2, 4);
                bool ok = false;
                hex.toUShort(&ok, 16);
                if (ok) {
                    out += QStringLiteral("\\x{") + hex + QLatin1Char('}');
                    i += 5;
                    continue;
                }
            }
            if (next == QLatin1Char('s')) {
                out += inClass ? jsSpaceSet : QLatin1Char('[') + jsSpaceSet + QLatin1Char(']');
                ++i;
                continue;
            }
            if (next == QLatin1Char('S') && !inClass) {
                out += QStringLiteral("[^") + jsSpaceSet + QLatin1Char(']');
                ++i;
                continue;
            }
            out += c;
            out += next;
            ++i;
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" closes nothing in ECMAScript (an
            // empty class); the engine would read it as a literal.
            continue;
        }
        if (c == QLatin1Char('.')) {
            out += jsDot;
            continue;
        }
        if (c == QLatin1Char('$')) {
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

QList<QRegularExpression> SubtitleSpamFilter::compilePatterns(const QStringList &sources)
{
    QList<QRegularExpression> out;
    for (const QString &source : sources) {
        QRegularExpression re(QStringLiteral("(*LIMIT_MATCH=%1)").arg(matchLimit) + translateEcmaScript(source),
                              QRegularExpression::CaseInsensitiveOption);
        if (re.isValid())
            out.append(re);
    }
    return out;
}

QStringList SubtitleSpamFilter::defaultPatternSources() { return sourcesOf(subtitleSpamDefaultSources); }

SubtitleSpamFilter::SubtitleSpamFilter()
    : m_patterns(compilePatterns(defaultPatternSources())),
      m_collapsedPatterns(compileCaseSensitive(sourcesOf(subtitleSpamCollapsedSources)))
{
}

void SubtitleSpamFilter::applyServerPatterns(const QStringList &patterns, const std::optional<QString> &replacement,
                                             int version)
{
    if (version < m_appliedVersion)
        return;
    QStringList sources;
    QSet<QString> seen;
    const auto add = [&sources, &seen](const QString &source) {
        if (source.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        sources << source;
    };
    for (const QString &source : defaultPatternSources())
        add(source);
    for (const QString &source : patterns)
        add(source.trimmed());
    m_patterns = compilePatterns(sources);
    m_appliedVersion = version;
    if (replacement && !replacement->trimmed().isEmpty())
        m_replacementText = replacement->trimmed();
}

QString SubtitleSpamFilter::cleanDocument(const QString &text) const
{
    if (jsTrim(text).isEmpty())
        return text;
    QStringList cleaned;
    for (const QString &block : text.split(blankLineSeparator())) {
        const QString trimmed = jsTrim(block);
        if (trimmed.isEmpty())
            continue;
        cleaned << cleanBlock(trimmed);
    }
    if (cleaned.isEmpty())
        return text;
    return cleaned.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString SubtitleSpamFilter::cleanBlock(const QString &block) const
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+\\z"));
    static const QRegularExpression notePrefix(QStringLiteral("^NOTE\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList lines = block.split(QLatin1Char('\n'));
    bool changed = false;
    for (QString &line : lines) {
        const QString t = jsTrim(line);
        if (t.isEmpty() || digitsOnly.match(t).hasMatch() || t.contains(QLatin1String("-->"))
            || t.startsWith(QLatin1String("WEBVTT")) || notePrefix.match(t).hasMatch())
            continue;
        const QString cleaned = cleanLine(line);
        if (cleaned != line) {
            line = cleaned;
            changed = true;
        }
    }
    return changed ? lines.join(QLatin1Char('\n')) : block;
}

QString SubtitleSpamFilter::cleanLine(const QString &line) const
{
    const QString t = jsTrim(line);
    if (t.isEmpty())
        return line;
    const QString s = sanitize(t);
    if (s == t)
        return line;
    const qsizetype at = line.indexOf(t);
    return line.left(at) + s + line.mid(at + t.size());
}

QString SubtitleSpamFilter::sanitize(const QString &t) const
{
    QList<_MatchSpan> spans;
    const auto collect = [&spans, &t](const QList<QRegularExpression> &list) {
        for (const QRegularExpression &re : list) {
            QRegularExpressionMatchIterator it = re.globalMatch(t);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() > 0)
                    spans.append({m.capturedStart(), m.capturedEnd()});
            }
        }
    };
    collect(m_patterns);
    collect(m_collapsedPatterns);
    if (spans.isEmpty())
        return looksLikeSpam(t) ? m_replacementText : t;
    std::stable_sort(spans.begin(), spans.end(),
                     [](const _MatchSpan &a, const _MatchSpan &b) { return a.start < b.start; });
    QList<_MatchSpan> merged;
    for (const _MatchSpan &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.start < merged.last().end)
            merged.last().end = std::max(merged.last().end, span.end);
        else
            merged.append(span);
    }
    QString out = t;
    for (qsizetype i = merged.size() - 1; i >= 0; --i)
        out.replace(merged.at(i).start, merged.at(i).end - merged.at(i).start, m_replacementText);
    return collapse(out);
}

QString SubtitleSpamFilter::collapse(const QString &text) const
{
    if (m_replacementText.isEmpty())
        return text;
    if (m_collapseFor != m_replacementText || !m_collapse.isValid() || m_collapse.pattern().isEmpty()) {
        m_collapseFor = m_replacementText;
        m_collapse = QRegularExpression(QStringLiteral("(?:") + QRegularExpression::escape(m_replacementText)
                                        + QStringLiteral("[") + jsSpaceSet + QStringLiteral("]*)+"));
    }
    // A run of replacements (with the blanks between them) becomes one; a
    // word that follows keeps one space before it.
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = m_collapse.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += m_replacementText;
        const bool blankAtEnd = m.capturedLength() > 0 && isJsSpace(text.at(m.capturedEnd() - 1));
        if (blankAtEnd && m.capturedEnd() < text.size())
            out += QLatin1Char(' ');
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

bool SubtitleSpamFilter::looksLikeSpam(const QString &text) const
{
    static const QRegularExpression braceTags(QStringLiteral("\\{[^}]*\\}"));
    static const QRegularExpression htmlTags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression invisibleMarks(QStringLiteral("[\\x{200C}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    static const QRegularExpression arabicYeh(QStringLiteral("[\\x{064A}\\x{0649}]"));
    static const QRegularExpression arabicKaf(QStringLiteral("\\x{0643}"));
    static const QRegularExpression wordPunctuation(QStringLiteral("[.\\-_\\x{2022}\\x{00B7}|]+"));
    static const QRegularExpression whitespace(QStringLiteral("[") + jsSpaceSet + QStringLiteral("]+"));
    QString t = jsTrim(text);
    if (t.isEmpty())
        return false;
    t.remove(braceTags);
    t.remove(htmlTags);
    t.remove(invisibleMarks);
    t.remove(QChar(0x0640));
    t.replace(arabicYeh, QString(QChar(0x06CC)));
    t.replace(arabicKaf, QString(QChar(0x06A9)));
    t.replace(wordPunctuation, QStringLiteral(" "));
    t.replace(whitespace, QStringLiteral(" "));
    t = jsTrim(t).toLower();
    for (const QRegularExpression &re : m_patterns)
        if (re.match(t).hasMatch())
            return true;
    t.remove(QLatin1Char(' '));
    for (const QRegularExpression &re : m_collapsedPatterns)
        if (re.match(t).hasMatch())
            return true;
    return false;
}

// --- registry ---------------------------------------------------------------

SubtitleSpamFilterRegistry::SubtitleSpamFilterRegistry(std::shared_ptr<SubtitleSpamFilter> filter)
    : m_filter(std::move(filter))
{
}

QCoro::Task<> SubtitleSpamFilterRegistry::ensureSynced()
{
    if (!useV2Api() || m_filter->appliedVersion() >= 1)
        co_return;
    if (!m_running || m_running->isDone())
        m_running = SharedTask<>::start(syncFromServer());
    const SharedTask<> running = *m_running;
    co_await running.wait();
}

namespace {
int storedVersion(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    return int(std::trunc(value.toDouble()));
}
} // namespace

void SubtitleSpamFilterRegistry::loadStored()
{
    const KeyValueStore &box = KeyValueStore::container(containerName);
    const int version = storedVersion(box.read(QStringLiteral("version")));
    const QVariant patterns = box.read(QStringLiteral("patterns"));
    if (patterns.typeId() != QMetaType::QStringList && patterns.typeId() != QMetaType::QVariantList)
        return;
    QStringList sources;
    for (const QVariant &entry : patterns.toList())
        sources << entry.toString();
    if (sources.isEmpty())
        return;
    std::optional<QString> replacement;
    const QVariant stored = box.read(QStringLiteral("replacement_text"));
    if (stored.isValid() && !stored.isNull())
        replacement = stored.toString();
    m_filter->applyServerPatterns(sources, replacement, version);
}

namespace {
// The text form of a JSON value as the server document is read.
QString textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        return QString::number(d);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}
} // namespace

QCoro::Task<> SubtitleSpamFilterRegistry::syncFromServer()
{
    loadStored();
    try {
        auto client = locator().getShared<LunaveoApiClient>();
        co_await client->init();
        const QString path = QStringLiteral("/playback/client-config");
        const HttpResponse response = co_await client->get(path);
        if (response.data.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap body = response.data.toMap();
        const QVariant versionValue = body.value(QStringLiteral("version"));
        int version = 0;
        if (versionValue.isValid() && !versionValue.isNull()) {
            bool ok = false;
            const double number = versionValue.toDouble(&ok);
            if (!ok || versionValue.typeId() == QMetaType::QString || versionValue.typeId() == QMetaType::Bool)
                throw std::runtime_error("\"version\" is not a number");
            version = int(std::trunc(number));
        }
        const QVariant patternsValue = body.value(QStringLiteral("patterns"));
        QStringList patterns;
        if (patternsValue.isValid() && !patternsValue.isNull()) {
            if (patternsValue.typeId() != QMetaType::QVariantList)
                throw std::runtime_error("\"patterns\" is not a list");
            for (const QVariant &entry : patternsValue.toList()) {
                const QString text = textForm(entry);
                if (!text.trimmed().isEmpty())
                    patterns << text;
            }
        }
        std::optional<QString> replacement;
        const QVariant replacementValue = body.value(QStringLiteral("replacement_text"));
        if (replacementValue.isValid() && !replacementValue.isNull())
            replacement = textForm(replacementValue);
        if (patterns.isEmpty())
            co_return;
        KeyValueStore &box = KeyValueStore::container(containerName);
        if (version < storedVersion(box.read(QStringLiteral("version"))))
            co_return;
        m_filter->applyServerPatterns(patterns, replacement, version);
        box.write(QStringLiteral("version"), version);
        box.write(QStringLiteral("patterns"), patterns);
        if (replacement && !replacement->trimmed().isEmpty())
            box.write(QStringLiteral("replacement_text"), replacement->trimmed());
        co_await box.flushed();
    } catch (...) {
        debugLog(QStringLiteral("SubtitleSpamFilterRegistry sync failed: ") + describeException(std::current_exception())
                 + QLatin1Char('\n'));
    }
}
