#pragma once

#include "ui/picture/decoding.h"
#include "ui/picture/stream.h"

namespace ui::picture {

// JPEG, through libjpeg reading straight from the stream, whose first chunk
// has been begun.
Result loadJpeg(Stream &stream, QSize target);

// Reads the headers up to the first scan into `header`; its size stays empty
// when they do not read through.
void inspectJpeg(Stream &stream, Header &header);

} // namespace ui::picture
