// The code page 437 glyphs of the PC screen, as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text of the glyph that the PC screen shows for byte b.
std::string_view Cp437Glyph(unsigned char b);

// The text as the PC screen draws it, in UTF-8: BEL, BS, LF and CR keep
// their meaning, every other byte below 32 and every byte from 127 on is
// drawn as its glyph, except where the text holds a valid UTF-8 sequence,
// which stands for itself. An ESC can therefore never reach the terminal.
// With all_glyphs, BEL, BS, LF and CR are drawn as their glyphs too (text
// that comes from files).
std::string ScreenText(std::string_view text, bool all_glyphs = false);

// The length (2 to 4) of the valid UTF-8 sequence that starts at text[i],
// or 0 when none does; C1 control characters count as no valid sequence.
size_t Utf8SequenceLength(std::string_view text, size_t i);

}  // namespace platform
