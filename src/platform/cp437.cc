/*
 * Turns bytes into UTF-8 text for the terminal. ScreenText walks its input once and either copies
 * a byte, copies a whole UTF-8 sequence, or looks the byte up in the glyph table. The table is the
 * fallback, so a byte that no earlier branch accepts still shows as something printable.
 */
#include "platform/cp437.h"

#include "platform/char_width.h"

namespace platform {

namespace {

// Indexed by byte value, 16 to a row, so the order must not change: 0xC4 is row 12, column 4, the
// "─".
const char* const kGlyphs[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

bool KeepsMeaning(unsigned char b) { return b == 7 || b == 8 || b == 10 || b == 13; }

// Length of the valid UTF-8 sequence (2 to 4 bytes) that starts at text[i],
// or 0 when none does.
size_t Utf8Length(std::string_view text, size_t i) {
  // Starts at 0 so that the range test reads a defined value even if the decoder finds nothing.
  uint32_t cp = 0;
  size_t n = DecodeUtf8(text, i, &cp);
  // C1 control characters would drive a terminal like ESC does.
  return cp >= 0x80 && cp < 0xA0 ? 0 : n;
}

}  // namespace

std::string_view Cp437Glyph(unsigned char b) { return kGlyphs[b]; }

size_t Utf8SequenceLength(std::string_view text, size_t i) { return Utf8Length(text, i); }

std::string ScreenText(std::string_view text, bool all_glyphs) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 32 && b < 127) {
      out += static_cast<char>(b);
    } else if (b < 32 && !all_glyphs && KeepsMeaning(b)) {
      out += static_cast<char>(b);
    } else if (size_t n = b >= 128 ? Utf8Length(text, i) : 0) {
      out.append(text.substr(i, n));
      // The loop adds the last step itself: a 2-byte sequence at 3 moves i to 4, then to 5.
      i += n - 1;
    } else {
      // Only one byte is used up here, so the next is judged afresh: C2 9B gives two glyphs, "┬"
      // and "¢".
      out += kGlyphs[b];
    }
  }
  return out;
}

}  // namespace platform
