#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// One AI-token package on offer. Read leniently (camelCase key first, then
// snake_case); written with the snake_case keys.
struct CreditPackage
{
    QString id;
    QString title;
    qint64 creditAmount = 0;
    QString price = QStringLiteral("0");
    std::optional<QString> priceOff;
    QString description;
    bool isPopular = false;
    bool hasBonus = false;
    std::optional<qint64> bonusAmount; // present only when at least 1

    // Never fails: wrong or missing values fall back to the defaults.
    static CreditPackage fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool hasDiscount() const;
    QString finalPrice() const;
    // The discount in whole percent of the list price; 0 without one.
    qint64 discountPercent() const;
};
