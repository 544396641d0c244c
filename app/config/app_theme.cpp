/*
 * Builds the dark theme's text styles and palette from the colour and font constants and applies
 * them to the running process. The text styles are made once and shared by reference, while the
 * palette is built anew on each call. installAppTheme ties the two together: it registers the font
 * substitutions, takes the default font's size from the text styles and hands the palette to the
 * GUI application. The GUI application object must exist before that call for the default font and
 * palette to be set.
 */
#include "app/config/app_theme.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

TextStyle TextStyle::make(int pixelSize, int weight, qreal lineHeight, QColor color, const QString &family)
{
    TextStyle style;
    style.font = QFont(family);
    // Sized in pixels, not points, because size() reads pixelSize() back, and that is -1 for a
    // font sized in points.
    style.font.setPixelSize(pixelSize);
    // Qt 6 takes the weight as an enum; the cast passes the number through, so 700 is QFont::Bold.
    style.font.setWeight(static_cast<QFont::Weight>(weight));
    style.color = color;
    style.lineHeight = lineHeight;
    return style;
}

const TextTheme &AppTheme::textTheme()
{
    // The lambda runs on the first call only, and C++ makes that initialisation thread-safe. The
    // returned reference stays valid until static objects are destroyed at exit.
    static const TextTheme theme = [] {
        const QColor white = QColor::fromRgba(AppColors::text);
        const QColor grey = QColor::fromRgba(AppColors::secondaryText);
        auto style = [](int size, int weight, qreal height, QColor color) {
            return TextStyle::make(size, weight, height, color, AppFonts::theme);
        };
        TextTheme t;
        t.displayLarge = style(32, 700, 1.2, white);
        t.displayMedium = style(28, 600, 1.3, white);
        t.displaySmall = style(24, 500, 1.3, white);
        t.headlineLarge = style(22, 700, 1.3, white);
        t.headlineMedium = style(20, 600, 1.4, white);
        t.headlineSmall = style(18, 500, 1.4, white);
        t.titleLarge = style(16, 600, 1.4, white);
        t.titleMedium = style(14, 500, 1.4, white);
        t.titleSmall = style(12, 500, 1.4, grey);
        t.bodyLarge = style(16, 400, 1.5, white);
        t.bodyMedium = style(14, 400, 1.5, white);
        t.bodySmall = style(12, 400, 1.4, grey);
        t.labelLarge = style(14, 500, 1.4, white);
        t.labelMedium = style(12, 500, 1.3, white);
        t.labelSmall = style(11, 500, 1.3, grey);
        return t;
    }();
    return theme;
}

QPalette appPalette()
{
    const QColor accent = QColor::fromRgba(AppColors::accent);
    const QColor text = QColor::fromRgba(AppColors::text);
    const QColor secondary = QColor::fromRgba(AppColors::secondaryText);
    const QColor raised = QColor::fromRgba(AppColors::raisedSurface);
    const QColor surface = QColor::fromRgba(AppColors::surface);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(AppColors::background));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, raised);
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(AppColors::onAccent));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    // lighter(130) multiplies the HSV value by 1.3, so the grey 0x2A (42) becomes about 54.
    palette.setColor(QPalette::Light, raised.lighter(130));
    palette.setColor(QPalette::Midlight, raised);
    palette.setColor(QPalette::Mid, QColor::fromRgba(AppColors::unselected));
    palette.setColor(QPalette::Dark, surface);
    palette.setColor(QPalette::Shadow, Qt::black);
    // The two-argument setColor above writes a role for all colour groups, so these Disabled
    // overrides must come after it or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, secondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    return palette;
}

void installAppTheme()
{
    // Default-constructed QLocale objects made after this use it, so what they format does not
    // follow the system's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Latin text inside Persian lines falls back to the plain Noto face.
    const QStringList faces{AppFonts::drawnWith, QStringLiteral("Noto Sans")};
    for (const QString &family : {AppFonts::theme, AppFonts::design}) {
        // insertSubstitutions adds to a list that may already exist; clearing it first leaves
        // exactly these faces in this order, also on a second call.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, faces);
    }
    // The cast gives null when there is no application object or just a QCoreApplication. The
    // locale and substitutions then still apply, and the font and palette are skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font(AppFonts::theme);
        font.setPixelSize(AppTheme::textTheme().bodyMedium.size());
        QGuiApplication::setFont(font);
        QGuiApplication::setPalette(appPalette());
    }
}
