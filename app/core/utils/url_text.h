#pragma once

#include <QString>

// `text` with every trailing "/" removed ("https://a.test//" → "https://a.test").
inline QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}
