#pragma once

#include <QObject>

// The desktop's "enable animations" switch (the GNOME interface setting
// org.gnome.desktop.interface enable-animations). Followed live: `changed` is
// emitted when the user flips it. A desktop without the setting allows
// animations.
class DesktopAnimationSetting : public QObject
{
    Q_OBJECT
public:
    static DesktopAnimationSetting &instance();

    bool animationsEnabled() const;
    // Whether the desktop offers the setting at all.
    bool available() const { return m_settings != nullptr; }

Q_SIGNALS:
    void changed();

private:
    DesktopAnimationSetting();
    static void onChanged(void *settings, char *key, void *self);

    void *m_settings = nullptr; // GSettings *
};
