#pragma once

#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/player_engine.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

// The text of a subtitle file's bytes in the viewer's encoding:
// - auto: strict UTF-8 (a byte-order mark dropped), else Windows-1256, the
//   code page most Persian subtitle files are written in;
// - utf8: UTF-8 with malformed sequences replaced;
// - windows1256 and persian: Windows-1256; arabic: ISO-8859-6.
// Throws when the decoder is not available.
QString decodeSubtitleBytes(const QByteArray &bytes, SubtitleEncoding encoding);
// Reads the whole file and decodes it; throws when it cannot be read.
QString readSubtitleText(const QString &path, SubtitleEncoding encoding);
// Whether a dropped file is a subtitle by the text after its last "."
// (srt, vtt, ass, ssa or sub in any case).
bool isSubtitleFileName(const QString &path);
// The text after the last "/" of a path.
QString subtitleFileName(const QString &path);

// Reads, decodes and cleans a subtitle file on a worker thread and answers
// the text on the caller's thread; throws as readSubtitleText does.
QCoro::Task<QString> readCleanSubtitleText(QString path, SubtitleEncoding encoding);
// Reads, cleans (off the UI thread) and hands a subtitle file to the engine as
// the current subtitle track, records it (and, with `recordEncoding`, the
// encoding) in the video settings and tells the viewer how it went. Never
// throws.
QCoro::Task<> loadExternalSubtitleFile(QPointer<PlayerEngine> player, QString path, QString name,
                                       SubtitleEncoding encoding = SubtitleEncoding::auto_,
                                       bool recordEncoding = true);
