/*
 * Works out the margins around dialogs from the window width; the QML singleton wraps the same
 * calculation and returns it as a map.
 */
#include "app/core/widgets/dialog_inset_padding.h"

#include <algorithm>

QMarginsF dialogInsetPadding(qreal screenWidth, std::optional<qreal> vertical)
{
    // A 1000 wide window gives (1000 - 560) / 2 = 220 a side. Just above 600 the formula falls
    // below 24 (601 gives 20.5), so the minimum holds up to 608.
    const qreal side = screenWidth <= 600 ? 24 : std::max<qreal>(24, (screenWidth - 560) / 2);
    const qreal topBottom = vertical.value_or(24);
    return QMarginsF(side, topBottom, side, topBottom);
}

QVariantMap DialogInset::dialogInsetPadding(qreal screenWidth, qreal vertical) const
{
    // The leading :: is needed, since the member of the same name hides the free function. Zero is
    // a real value here and gives no vertical margin.
    const QMarginsF m = ::dialogInsetPadding(screenWidth, vertical < 0 ? std::nullopt : std::optional<qreal>(vertical));
    return QVariantMap{{QStringLiteral("left"), m.left()},
                       {QStringLiteral("top"), m.top()},
                       {QStringLiteral("right"), m.right()},
                       {QStringLiteral("bottom"), m.bottom()}};
}
