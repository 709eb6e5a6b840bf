#pragma once

#include "ui/picture/decoding.h"
#include "ui/picture/stream.h"

namespace ui::picture {

// The first frame of a GIF, decoded a row at a time from the stream, whose
// first chunk has been begun.
Result loadGif(Stream &stream, QSize target);

// Reads the logical screen and the first frame's descriptor into `header`;
// its size stays empty when the data ends before them.
void inspectGif(Stream &stream, Header &header);

} // namespace ui::picture
