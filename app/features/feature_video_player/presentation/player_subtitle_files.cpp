/*
 * Reads subtitle files from disk, decodes them to text and hands the result to the engine as the
 * selected track. Reading, decoding and filtering run on a worker, while the engine, the settings
 * and the messages are used after the result has come back to the caller's thread. Errors travel
 * as exceptions from the decoder and the reader up to loadExternalSubtitleFile, which logs them
 * and tells the viewer.
 */
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"

#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace {
const QString subtitleTitle = QStringLiteral("زیرنویس");

QString decodeWith(const char *codec, const QByteArray &bytes)
{
    QStringDecoder decoder(codec);
    // An encoding name that this Qt build does not support gives an invalid decoder; throwing
    // keeps that apart from a file that is really empty.
    if (!decoder.isValid())
        throw std::runtime_error(std::string("no decoder for ") + codec);
    return decoder.decode(bytes);
}

void tell(const QString &message)
{
    // Without a registered message service the text is dropped and the load goes on.
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(subtitleTitle, message);
}
} // namespace

QString decodeSubtitleBytes(const QByteArray &bytes, SubtitleEncoding encoding)
{
    switch (encoding) {
    case SubtitleEncoding::auto_: {
        // Windows-1256 bytes rarely form valid UTF-8, so one decoding error settles the choice.
        // The bytes C7 E1, for example, fail because E1 cannot follow the lead byte C7, and are
        // then read as the Arabic letters alef and lam.
        QStringDecoder strict(QStringDecoder::Utf8);
        const QString text = strict.decode(bytes);
        if (!strict.hasError())
            return text;
        return decodeWith("windows-1256", bytes);
    }
    case SubtitleEncoding::utf8:
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    case SubtitleEncoding::windows1256:
    case SubtitleEncoding::persian:
        return decodeWith("windows-1256", bytes);
    case SubtitleEncoding::arabic:
        return decodeWith("ISO-8859-6", bytes);
    }
    return QString();
}

QString readSubtitleText(const QString &path, SubtitleEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return decodeSubtitleBytes(file.readAll(), encoding);
}

bool isSubtitleFileName(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    static const QStringList accepted = {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"),
                                         QStringLiteral("ssa"), QStringLiteral("sub")};
    // "Film.FA.SRT" gives "srt" and is accepted; "film.srt.txt" gives "txt" and is not.
    return accepted.contains(path.mid(dot + 1).toLower());
}

// Without a slash lastIndexOf answers -1, so the cut starts at 0 and the whole path is returned.
QString subtitleFileName(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QCoro::Task<QString> readCleanSubtitleText(QString path, SubtitleEncoding encoding)
{
    // The filter's rules cross to the worker as values; the worker compiles
    // a filter of its own, so nothing it uses is shared with this thread.
    std::optional<SubtitleSpamFilter::Rules> rules;
    if (const SubtitleSpamFilter *filter = locator().find<SubtitleSpamFilter>())
        rules = filter->rules();
    std::function<QString()> work = [path, encoding, rules] {
        const QString text = readSubtitleText(path, encoding);
        // With no filter registered the decoded text is returned uncleaned.
        return rules ? SubtitleSpamFilter(*rules).cleanDocument(text) : text;
    };
    QCoro::Task<QString> cleaning = runOnWorker(std::move(work));
    const QString text = co_await std::move(cleaning);
    co_return text;
}

QCoro::Task<> loadExternalSubtitleFile(QPointer<PlayerEngine> player, QString path, QString name,
                                       SubtitleEncoding encoding, bool recordEncoding)
{
    try {
        QCoro::Task<QString> reading = readCleanSubtitleText(path, encoding);
        const QString text = co_await std::move(reading);
        // Tested after cleaning, so a file left blank by the filter is reported as empty too, and
        // the current track stays as it is.
        if (text.trimmed().isEmpty()) {
            tell(QStringLiteral("فایل زیرنویس خالی است"));
            co_return;
        }
        // The engine can be destroyed during each wait, so the pointer is tested again before each
        // use.
        if (!player)
            throw std::runtime_error("the player has closed");
        const PlayerTrack track = co_await dataSubtitleTrack(player, text, name);
        if (!player)
            throw std::runtime_error("the player has closed");
        co_await player->selectSubtitleTrack(track);
        // The settings are written after the engine has accepted the track, so a failure above
        // leaves them naming the previous file.
        if (auto *settings = ControllerRegistry::instance().get<VideoSettingsController>()) {
            settings->setExternalSubtitle(name, path);
            settings->selectSubtitleTrack(track);
            if (recordEncoding)
                settings->setSubtitleEncoding(encoding);
        }
        tell(QStringLiteral("زیرنویس با موفقیت اضافه شد"));
    } catch (...) {
        // All failures end here, including a closed player, and the viewer gets the same message
        // for each; the log holds the actual reason.
        debugLog(QStringLiteral("Subtitle load error: ") + describeException(std::current_exception()));
        tell(QStringLiteral("زیرنویس بارگذاری نشد. encoding را بررسی کنید."));
    }
}
