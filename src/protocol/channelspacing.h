#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The frequency-selective booster's channels must stand far enough apart for the band's
// bandwidth: checked before a band page's values are set.

// Minimum distance in MHz between two centre frequencies: 0.025 for "12.5K", 0.05 for
// "25K", 0.15 for "75K", 0 for any other bandwidth text.
double minimumChannelSpacing(const QString &bandwidth);

// One centre-frequency box in the order it stands on the page.
struct ChannelSpacingBox
{
    QString text;
    bool changed = false; // the user changed it (blue font)
};

struct ChannelSpacingResult
{
    enum class Outcome { Accepted, NoBandwidth, TooClose, NotANumber };
    Outcome outcome = Outcome::Accepted;
    int focus = -1;  // index of the box to put the focus in; -1: the bandwidth list
    QString message; // what to tell the user; empty when accepted
};

// Boxes with empty text take no part. Texts are read (first 10 characters) as numbers in
// the given locale, pair by pair in page order. At the first pair closer than the
// spacing the focus goes to the box with the lower frequency when both were changed (the
// later box when equal), else to the first box when it was changed, else to the second.
ChannelSpacingResult checkChannelSpacing(const QString &bandwidth, const QList<ChannelSpacingBox> &boxes,
                                         const QLocale &locale);
