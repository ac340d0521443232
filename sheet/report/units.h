#pragma once

#include <QByteArray>

namespace report {

// Report units are screen pixels at 96 per inch. Geometry is kept in long double because callers
// compute object positions in extended precision and the engine must not round them.
inline constexpr long double kUnitsPerInch = 96.0L;
inline constexpr long double kMmPerInch = 25.4L;
inline constexpr long double kPointsPerInch = 72.0L;
inline constexpr long double kTwipsPerInch = 1440.0L;

constexpr long double mmToUnits(long double mm)
{
    return mm * kUnitsPerInch / kMmPerInch;
}

constexpr long double pointsToUnits(long double points)
{
    return points * kUnitsPerInch / kPointsPerInch;
}

constexpr long double unitsToTwips(long double units)
{
    return units * kTwipsPerInch / kUnitsPerInch;
}

// `value` written with at most `decimals` decimals and no trailing zeros ("12.5", "-3", "0"), the
// way the HTML export writes its numbers.
QByteArray decimalText(long double value, int decimals);

} // namespace report
