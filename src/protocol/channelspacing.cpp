/*
 * Checks a band page's centre frequencies against the minimum spacing of its bandwidth before they
 * are set. checkChannelSpacing takes the spacing from minimumChannelSpacing, leaves out empty
 * boxes and compares every pair of the rest in page order. Each box's text is parsed only when a
 * pair first needs it. The check stops at the first pair that fails, reporting either an
 * unreadable number or two channels too close, and picks the box that gets the focus.
 */
#include "protocol/channelspacing.h"

#include <optional>
#include <vector>

namespace {

// Frequencies carry at most kHz precision; a pair exactly one spacing apart must not be
// refused for a rounding bit.
constexpr double kTolerance = 1e-6;

} // namespace

double minimumChannelSpacing(const QString &bandwidth)
{
    if (bandwidth == QLatin1String("12.5K"))
        return 0.025;
    if (bandwidth == QLatin1String("25K"))
        return 0.05;
    if (bandwidth == QLatin1String("75K"))
        return 0.15;
    return 0;
}

ChannelSpacingResult checkChannelSpacing(const QString &bandwidth, const QList<ChannelSpacingBox> &boxes,
                                         const QLocale &locale)
{
    ChannelSpacingResult r;
    if (bandwidth.isEmpty()) {
        r.outcome = ChannelSpacingResult::Outcome::NoBandwidth;
        r.message = QStringLiteral("Please Refresh or Set the bandwidth value first");
        return r;
    }
    // An unknown bandwidth text gives 0, so any two readable numbers pass and only a bad number
    // can refuse.
    const double s = minimumChannelSpacing(bandwidth);

    std::vector<int> taking;
    for (int i = 0; i < boxes.size(); ++i)
        if (!boxes.at(i).text.isEmpty())
            taking.push_back(i);

    // Read lazily in pair order, so a refusal and a bad number are met in page order.
    std::vector<std::optional<double>> values(boxes.size());
    // A parsed value is cached in values; a failed parse caches nothing, since the first failure
    // ends the check.
    auto value = [&](int i, double &out) {
        if (!values[size_t(i)]) {
            bool ok = false;
            // Anything after the tenth character is cut off before the text is trimmed and parsed.
            const double v = locale.toDouble(boxes.at(i).text.left(10).trimmed(), &ok);
            if (!ok)
                return false;
            values[size_t(i)] = v;
        }
        out = *values[size_t(i)];
        return true;
    };

    for (size_t a = 0; a < taking.size(); ++a) {
        for (size_t b = a + 1; b < taking.size(); ++b) {
            const int i = taking[a];
            const int j = taking[b];
            double vi = 0, vj = 0;
            // Box i is read before box j, so when both are unreadable the earlier box is reported.
            for (int k : {i, j}) {
                if (!value(k, k == i ? vi : vj)) {
                    r.outcome = ChannelSpacingResult::Outcome::NotANumber;
                    r.focus = k;
                    r.message = QStringLiteral("'%1' is not a valid floating point value").arg(boxes.at(k).text);
                    return r;
                }
            }
            // Example: "25K" gives s = 0.05; 851.000 and 851.050 may differ by slightly less than
            // 0.05 in floating point, but that still reaches 0.05 - 1e-6 and passes, while 851.000
            // and 851.040 fail.
            if (qMax(vi, vj) - qMin(vi, vj) >= s - kTolerance)
                continue;
            r.outcome = ChannelSpacingResult::Outcome::TooClose;
            r.message = QStringLiteral("each channel interval must 2 times greater than bandwidth");
            const bool ci = boxes.at(i).changed;
            const bool cj = boxes.at(j).changed;
            // On equal frequencies vi < vj is false, so the later box j gets the focus.
            if (ci && cj)
                r.focus = vi < vj ? i : j;
            else
                r.focus = ci ? i : j;
            return r;
        }
    }
    return r;
}
