#pragma once

// The built-in subtitle spam patterns (regular-expression sources in
// ECMAScript syntax, matched case-insensitively), in this order of kinds:
// names of other film sites (Persian and Latin script), promotional phrases,
// web-address markers, one site's domain, more web-address markers,
// messenger markers, a download phrase and credit lines. The site names are
// made up: the server's list carries the real ones.

inline constexpr const char16_t *subtitleSpamDefaultSources[] = {
    // 14 site names
    u"فیلم\\s*داران",
    u"film\\s*daran",
    u"سینما\\s*رود",
    u"cinema\\s*rood",
    u"تماشا\\s*کده",
    u"tamasha\\s*kade\\d?",
    u"پرده\\s*نور",
    u"parde\\s*noor",
    u"moviebaran",
    u"نیلوفیلم",
    u"seyr\\s*film",
    u"کاوش\\s*مووی",
    u"zarfilm\\d?",
    u"شب\\s*تاب\\s*فیلم",
    // 4 promotional phrases
    u"بروزترین\\s+فیلم",
    u"در\\s+اپلیکیشن.*تماشا",
    u"اپلیکیشن.*تماشا\\s+کن",
    u"گوگل\\s+جستجو",
    // 2 web-address markers
    u"www\\.",
    u"https?://",
    // 1 site domain
    u"filmdaran\\.site",
    // 2 more web-address markers
    u"\\.top\\b",
    u"w{2,}\\.",
    // 4 messenger markers
    u"pigeonchat\\.org",
    u"pgn\\.ch/",
    u"@channel",
    u"کانال\\s+تلگرام",
    // 1 download phrase
    u"دانلود\\s+از",
    // 6 credit lines
    u"تهیه\\s*شده\\s*توسط",
    u"ارائه\\s*شده\\s*توسط",
    u"ترجمه\\s*و\\s*تهیه",
    u"subtitle\\s*by",
    u"sync\\s*by",
    u"ripping\\s*by",
};

// Three of the names above written without spaces, matched case-sensitively
// against a line and against its normalised form without spaces.
inline constexpr const char16_t *subtitleSpamCollapsedSources[] = {
    u"فیلمداران",
    u"filmdaran",
    u"سینمارود",
};
