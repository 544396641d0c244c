#pragma once

#include "app/core/services/seams_messages.h"

#include <QList>
#include <QUrl>

// Records the links that would be handed to the operating system; no opener
// program.
class RecordingLauncher : public UrlLauncher
{
public:
    QList<QUrl> launched;
    QString openerProgram() const override { return QString(); }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
};
