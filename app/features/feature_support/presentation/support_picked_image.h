#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// A picked picture as a phone's picker hands it over: a copy in the app's
// cache folder, fitted within `side` × `side` and written as JPEG at
// `quality`. The user's own file is only read. Throws std::runtime_error
// when the picture cannot be read or the copy written.
QCoro::Task<QString> copyPickedImageToCache(QString file, int side, int quality);

// The cache folder of the pictures the support chat sends.
QString supportImageCacheFolder();
