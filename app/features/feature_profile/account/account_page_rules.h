#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The account page's layout and entries, from the width it is given, the
// server generation and the sign-in.
namespace AccountPageRules {

enum class LayoutClass { mobile, tablet, desktop };

// Desktop from 1024 (1024 itself included), mobile up to 600.
LayoutClass layoutClassFor(double width);
QString layoutName(LayoutClass layout);

// One entry: its action key, title and Material icon name.
struct Entry
{
    QString key;
    QString title;
    QString icon;
    // A divider follows this entry in the list layout.
    bool dividerAfter = false;

    QVariantMap toMap() const;
};

struct Section
{
    QString key;
    QString title;
    QString icon;
    QList<Entry> cards;
};

// The list of the mobile layout, in order.
QList<Entry> listEntries(bool v2, bool signedIn);
// The titled card sections of the tablet and desktop layouts, in order.
QList<Section> cardSections(bool v2, bool signedIn);

} // namespace AccountPageRules
