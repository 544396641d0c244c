// GLib's headers come first: they use names that Qt defines as macros.
#include <gio/gio.h>

#include "platform/desktop_animation_setting.h"

namespace {
constexpr const char *schemaId = "org.gnome.desktop.interface";
constexpr const char *key = "enable-animations";
}

DesktopAnimationSetting &DesktopAnimationSetting::instance()
{
    // Never deleted, so the signal handler's pointer to this object stays valid until the process
    // ends.
    static DesktopAnimationSetting *setting = new DesktopAnimationSetting();
    return *setting;
}

DesktopAnimationSetting::DesktopAnimationSetting()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return;
    // Looked up first because GSettings aborts the program when asked to open a schema that is not
    // installed. TRUE also searches the parent sources.
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return;
    // Reading a key the schema lacks is fatal too. Without the key m_settings stays null, and
    // animationsEnabled answers true.
    if (g_settings_schema_has_key(schema, key)) {
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(&DesktopAnimationSetting::onChanged), this);
        // GSettings reports changes only of keys read since the handler was
        // connected.
        g_settings_get_boolean(settings, key);
        m_settings = settings;
    }
    // Drops only the lookup's reference; the settings object holds its own.
    g_settings_schema_unref(schema);
}

bool DesktopAnimationSetting::animationsEnabled() const
{
    if (!m_settings)
        return true;
    return g_settings_get_boolean(static_cast<GSettings *>(m_settings), key);
}

void DesktopAnimationSetting::onChanged(void *, char *, void *self)
{
    Q_EMIT static_cast<DesktopAnimationSetting *>(self)->changed();
}
