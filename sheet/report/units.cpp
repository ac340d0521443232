/*
 * Prints a number at fixed precision, then trims trailing zeros and a bare point.
 */
#include "sheet/report/units.h"

#include <cstdio>

namespace report {

QByteArray decimalText(long double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
    QByteArray result(text);
    // Without a point the zeros count: trimming would turn "100" into "1".
    if (result.contains('.')) {
        while (result.endsWith('0'))
            result.chop(1);
        if (result.endsWith('.'))
            result.chop(1);
    }
    // At two decimals, -0.001 prints as "-0.00" and trims to "-0".
    if (result == "-0" || result.isEmpty())
        result = "0";
    return result;
}

} // namespace report
