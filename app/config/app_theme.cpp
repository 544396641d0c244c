#include "app_theme.h"

#include <QGuiApplication>
#include <QLocale>

TextStyle TextStyle::make(int pixelSize, int weight, qreal lineHeight, QColor color, const QString &family)
{
    TextStyle style;
    style.font = QFont(family);
    style.font.setPixelSize(pixelSize);
    style.font.setWeight(static_cast<QFont::Weight>(weight));
    style.color = color;
    style.lineHeight = lineHeight;
    return style;
}

const TextTheme &AppTheme::textTheme()
{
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

void installAppTheme()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Latin text inside Persian lines falls back to the plain Noto face.
    const QStringList faces{AppFonts::drawnWith, QStringLiteral("Noto Sans")};
    for (const QString &family : {AppFonts::theme, AppFonts::design}) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, faces);
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font(AppFonts::theme);
        font.setPixelSize(AppTheme::textTheme().bodyMedium.size());
        QGuiApplication::setFont(font);
    }
}
