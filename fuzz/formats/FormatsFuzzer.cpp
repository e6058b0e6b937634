// Display and edit formats come from metadata: any format text applied to a number or a date
// gives a text, never a crash. The first eight bytes choose the value (also NaN, infinities,
// huge and tiny numbers), the rest is the format.

#include "db/Field.h"
#include "pascal/StdFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 4096)
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data) + 8, qsizetype(size - 8));
    for (const double number : {value, -value, 0.0, 1234567.891, -0.005})
        (void)FormatFloat(format, number);
    // Dates far outside the calendar are dates too, for a format.
    for (const double date : {value, 46000.75, -700000.0, 3000000.0})
        (void)FormatDateTime(format, date);
    (void)Pascal::FormatDateTimeText(format, value);
    return 0;
}
