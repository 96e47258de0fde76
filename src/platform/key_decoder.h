#pragma once
// Turns the bytes a terminal sends for its keys into PC key events: escape sequences into
// extended scan codes, UTF-8 into code page 437, and the few control codes a PC keyboard
// sends differently (Backspace, Enter) into the PC's codes.
//
// An Esc byte may be the Esc key or the start of a sequence; it counts as the key once
// LoneEscMs pass without a following byte; Esc and a letter within that time is Alt and the
// letter. Sequences nobody knows are swallowed whole, so that a key the program has no use for
// never arrives as a handful of stray characters.
//
// A terminal that reports the mouse in xterm's SGR form (Esc [ < b ; x ; y M) gives a pointer
// press for each press of the left button on a cell of the 80x25 screen; releases, motion,
// other buttons and the wheel are swallowed like unknown sequences.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

constexpr int LoneEscMs = 25;

class KeyDecoder {
  public:
    // Knows the usual xterm, VTE, tmux/screen, rxvt and Linux console sequences from the start.
    KeyDecoder();

    // Adds or replaces the sequence for a key (e.g. what terminfo says the terminal sends).
    // Sequences that do not start with Esc are ignored: single bytes keep their meaning.
    void addSequence(std::string_view bytes, KeyPress key);

    // Takes bytes read at time nowMs (any monotonic millisecond clock).
    void feed(std::string_view bytes, std::uint64_t nowMs);
    // Lets time pass: a lone Esc or a broken sequence older than LoneEscMs is settled.
    void expire(std::uint64_t nowMs);
    // When expire must be called next for a pending Esc to settle, or 0 when nothing waits.
    std::uint64_t deadline() const;

    bool hasKey() const { return !keys.empty(); }
    // The key takeKey would return (only while hasKey).
    const KeyPress& nextKey() const { return keys.front(); }
    KeyPress takeKey();
    // Takes the first decoded key equal to key, leaving the others in their order.
    bool takeKey(KeyPress key);
    void discardKeys() { keys.clear(); }

  private:
    enum class Match { Complete, Prefix, None };
    struct Sequence {
        std::string bytes;
        KeyPress key;
    };
    void decodePending();
    bool decodeEscape();
    bool decodeUtf8();
    void settleEscape();
    void decodeSingle(std::uint8_t byte);
    Match matchKnown(KeyPress& key, std::size_t& length) const;
    Match matchGeneric(std::size_t& length) const;
    void decodeMouseReport(std::string_view sequence);

    std::vector<Sequence> sequences;
    std::string pending;  // bytes of a sequence or character not yet complete
    std::uint64_t pendingSince = 0;
    std::deque<KeyPress> keys;
};

}  // namespace platform
