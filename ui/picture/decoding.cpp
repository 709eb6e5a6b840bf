#include "ui/picture/decoding.h"

namespace ui::picture {

qint64 decodingCost(const Header &header)
{
    const qint64 width = header.size.width();
    const qint64 height = header.size.height();
    // Four bytes for every pixel declared. Rows are shrunk as they come, but the
    // time to decode follows the declared size, and this bounds it.
    qint64 cost = width * height * 4;
    if (header.format == Header::Format::Jpeg && header.progressive) {
        // Two bytes for every coefficient of every component, in whole 16 × 16 blocks.
        const qint64 paddedWidth = (width + 15) / 16 * 16;
        const qint64 paddedHeight = (height + 15) / 16 * 16;
        cost += paddedWidth * paddedHeight * qMax(header.components, 1) * 2;
    }
    return cost;
}

} // namespace ui::picture
