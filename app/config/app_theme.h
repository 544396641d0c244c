#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One text style of the theme: font (family, pixel size, weight), colour and
// line height as a multiple of the font size.
struct TextStyle
{
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(int size READ size)
    Q_PROPERTY(int weight READ weight)

public:
    QFont font;
    QColor color;
    qreal lineHeight = 1.0;

    int size() const { return font.pixelSize(); }
    int weight() const { return font.weight(); }

    static TextStyle make(int pixelSize, int weight, qreal lineHeight, QColor color, const QString &family);
    bool operator==(const TextStyle &other) const
    {
        return font == other.font && color == other.color && lineHeight == other.lineHeight;
    }
};

// The text styles of the theme.
struct TextTheme
{
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// Colour roles and shapes of the one dark theme, for C++ code.
namespace AppColors {
inline constexpr QRgb accent = 0xFFD32F2F;        // primary actions, selection, focus, active tracks
inline constexpr QRgb onAccent = 0xFFFFFFFF;
inline constexpr QRgb error = 0xFFF44336;         // error text and error borders
inline constexpr QRgb background = 0xFF0A0A0A;    // window background
inline constexpr QRgb surface = 0xFF1A1A1A;       // dialogs, app bar, navigation bars and rails
inline constexpr QRgb raisedSurface = 0xFF2A2A2A; // cards, input fields, chips
inline constexpr QRgb text = 0xFFFFFFFF;
inline constexpr QRgb secondaryText = 0xFFB3B3B3; // secondary text, hints, unselected navigation items
inline constexpr QRgb unselected = 0xFF757575;    // unselected switches, check boxes, radios, chips
}

namespace AppFonts {
// The theme's text styles use this family; the shared views set the other.
inline const QString theme = QStringLiteral("vazir");
inline const QString design = QStringLiteral("peyda");
// What both families are drawn with.
inline const QString drawnWith = QStringLiteral("Noto Sans Arabic");
}

// The theme as the QML singleton `Theme`: colour roles, shapes and the text
// styles every screen draws with.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raisedSurface READ raisedSurface CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor unselected READ unselected CONSTANT)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString designFontFamily READ designFontFamily CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int inputRadius READ inputRadius CONSTANT)
    Q_PROPERTY(int focusBorderWidth READ focusBorderWidth CONSTANT)

    Q_PROPERTY(TextStyle displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(TextStyle displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(TextStyle displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(TextStyle headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(TextStyle headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(TextStyle headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(TextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(TextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(TextStyle titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(TextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(TextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(TextStyle labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(TextStyle labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(TextStyle labelSmall READ labelSmall CONSTANT)

public:
    explicit AppTheme(QObject *parent = nullptr) : QObject(parent) {}

    static const TextTheme &textTheme();

    bool dark() const { return true; }
    QColor accent() const { return QColor::fromRgba(AppColors::accent); }
    QColor onAccent() const { return QColor::fromRgba(AppColors::onAccent); }
    QColor error() const { return QColor::fromRgba(AppColors::error); }
    QColor background() const { return QColor::fromRgba(AppColors::background); }
    QColor surface() const { return QColor::fromRgba(AppColors::surface); }
    QColor raisedSurface() const { return QColor::fromRgba(AppColors::raisedSurface); }
    QColor text() const { return QColor::fromRgba(AppColors::text); }
    QColor secondaryText() const { return QColor::fromRgba(AppColors::secondaryText); }
    QColor unselected() const { return QColor::fromRgba(AppColors::unselected); }

    QString fontFamily() const { return AppFonts::theme; }
    QString designFontFamily() const { return AppFonts::design; }
    int dialogRadius() const { return 16; }
    int inputRadius() const { return 12; }
    int focusBorderWidth() const { return 2; }

    TextStyle displayLarge() const { return textTheme().displayLarge; }
    TextStyle displayMedium() const { return textTheme().displayMedium; }
    TextStyle displaySmall() const { return textTheme().displaySmall; }
    TextStyle headlineLarge() const { return textTheme().headlineLarge; }
    TextStyle headlineMedium() const { return textTheme().headlineMedium; }
    TextStyle headlineSmall() const { return textTheme().headlineSmall; }
    TextStyle titleLarge() const { return textTheme().titleLarge; }
    TextStyle titleMedium() const { return textTheme().titleMedium; }
    TextStyle titleSmall() const { return textTheme().titleSmall; }
    TextStyle bodyLarge() const { return textTheme().bodyLarge; }
    TextStyle bodyMedium() const { return textTheme().bodyMedium; }
    TextStyle bodySmall() const { return textTheme().bodySmall; }
    TextStyle labelLarge() const { return textTheme().labelLarge; }
    TextStyle labelMedium() const { return textTheme().labelMedium; }
    TextStyle labelSmall() const { return textTheme().labelSmall; }
};

// The dark colour roles as the palette the stock controls draw with.
QPalette appPalette();

// Applies the theme to the process: the locale (English, United States), the
// "vazir" and "peyda" families drawn with Noto Sans Arabic, and the theme
// family as the default font, and the dark palette. Idempotent.
void installAppTheme();
