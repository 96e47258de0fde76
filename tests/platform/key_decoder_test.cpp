/*
 * Feeds raw terminal bytes to KeyDecoder with made-up timestamps and compares the keys that come
 * out. The table tests go through decode(), which gives a row's bytes to a fresh decoder in one
 * read, and show(), which turns both the actual and the expected keys into text. The later tests
 * drive a decoder directly, mostly because their result depends on how bytes are split between
 * reads and on the exact time passed to feed() and expire().
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyDecoder;
using platform::KeyPress;
using platform::LoneEscMs;
using Keys = std::vector<KeyPress>;

// The flag is part of a key's identity: ext(0x84) is Ctrl+PgUp, while key(0x84) is the letter ä in
// CP437.
KeyPress ext(std::uint8_t code) { return KeyPress{code, true}; }
KeyPress key(std::uint8_t code) { return KeyPress{code, false}; }

// The tables further down copy these constants during start-up. Initialisation within one source
// file runs from top to bottom, so they must stay above the tables.
const KeyPress F1 = ext(0x3B), F2 = ext(0x3C), F3 = ext(0x3D), F4 = ext(0x3E), F5 = ext(0x3F);
const KeyPress Home = ext(0x47), Up = ext(0x48), PgUp = ext(0x49), Left = ext(0x4B);
const KeyPress Right = ext(0x4D), End = ext(0x4F), Down = ext(0x50), PgDn = ext(0x51);
const KeyPress Ins = ext(0x52), Del = ext(0x53), CtrlLeft = ext(0x73), CtrlRight = ext(0x74);
const KeyPress CtrlPgDn = ext(0x76), CtrlPgUp = ext(0x84), Esc = key(0x1B);

// Empties the queue, oldest key first, so a second call returns nothing until more input is
// decoded. An Esc that is still waiting for its delay is not in the queue and is not returned.
Keys drain(KeyDecoder& decoder) {
    Keys keys;
    while (decoder.hasKey()) keys.push_back(decoder.takeKey());
    return keys;
}

// All bytes at once, then long enough a silence for any Esc to settle.
Keys decode(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes, 1000);
    // This is the earliest time at which a pending Esc counts as a key of its own. Without the
    // call, the row holding just "\x1b" would yield no key at all.
    decoder.expire(1000 + LoneEscMs);
    return drain(decoder);
}

// Takes the column first and then the row, both counted from 1, in the order a mouse report
// carries them.
KeyPress tap(int x, int y) { return platform::pointerPress(x, y); }

// Gives a failed comparison readable output: F1 followed by the letter a becomes " ext 59 97",
// with codes in decimal. An empty list becomes an empty string, which is what rows for swallowed
// input expect.
std::string show(const Keys& keys) {
    std::string text;
    for (KeyPress k : keys) {
        // Pointer presses need their own form, since the coordinates would not show in the code
        // and the extended flag, and taps on different cells could then compare equal.
        if (k.isPointer())
            text += " tap " + std::to_string(k.pointerX) + "," + std::to_string(k.pointerY);
        else
            text += (k.extended ? " ext " : " ") + std::to_string(k.code);
    }
    return text;
}

struct Case {
    const char* name;
    // A std::string rather than a char pointer, so that a row can contain a NUL byte by giving its
    // length explicitly.
    std::string bytes;
    Keys keys;
};

// An empty key list means the bytes must be consumed silently. Letters outside ASCII are written
// literally, so this source has to be saved and compiled as UTF-8. In mouse reports the first
// number is the button plus flags: 4, 8 and 16 are Shift, Alt and Ctrl, so 24 is still a left
// press with Alt and Ctrl, while 32 marks motion and 64 the wheel. Cells run from 1 to 80 and 1 to
// 25, so 0, 81 and 26 are refused.
const Case Cases[] = {
    {"F1 xterm", "\x1bOP", {F1}},
    {"F1 vt220", "\x1b[11~", {F1}},
    {"F1 linux", "\x1b[[A", {F1}},
    {"F2 xterm", "\x1bOQ", {F2}},
    {"F2 vt220", "\x1b[12~", {F2}},
    {"F2 linux", "\x1b[[B", {F2}},
    {"F3 xterm", "\x1bOR", {F3}},
    {"F3 vt220", "\x1b[13~", {F3}},
    {"F3 linux", "\x1b[[C", {F3}},
    {"F4 xterm", "\x1bOS", {F4}},
    {"F4 vt220", "\x1b[14~", {F4}},
    {"F4 linux", "\x1b[[D", {F4}},
    {"F5 xterm", "\x1b[15~", {F5}},
    {"F5 linux", "\x1b[[E", {F5}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
    {"arrows keypad mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {Up, Down, Right, Left}},
    {"Home all forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {Home, Home, Home, Home}},
    {"End all forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {End, End, End, End}},
    {"PgUp PgDn", "\x1b[5~\x1b[6~", {PgUp, PgDn}},
    {"Ins Del", "\x1b[2~\x1b[3~", {Ins, Del}},
    {"Ctrl+Left Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {CtrlLeft, CtrlRight}},
    {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {CtrlPgUp, CtrlPgDn}},
    {"Backspace both forms", "\x7f\x08", {key(0x08), key(0x08)}},
    {"Enter CR and LF", "\r\n", {key(0x0D), key(0x0D)}},
    {"Tab", "\t", {key(0x09)}},
    {"control keys stay codes",
     "\x01\x03\x0f\x10\x11\x13\x18\x19\x1a",
     {key(0x01), key(0x03), key(0x0F), key(0x10), key(0x11), key(0x13), key(0x18), key(0x19),
      key(0x1A)}},
    {"lone Esc", "\x1b", {Esc}},
    {"Esc twice", "\x1b\x1b", {Esc, Esc}},
    {"Esc then a sequence", "\x1b\x1b[A", {Esc, Up}},
    {"printable ASCII", "aZ ~", {key('a'), key('Z'), key(' '), key('~')}},
    {"Finnish letters",
     "äöÄÖåÅéü",
     {key(0x84), key(0x94), key(0x8E), key(0x99), key(0x86), key(0x8F), key(0x82), key(0x81)}},
    {"character CP437 lacks", "a€b", {key('a'), key('b')}},
    {"glyphs of control codes are no keys", "☺►←⌂", {}},
    {"malformed UTF-8", "\xc3(\x84\xff", {key('(')}},
    {"unknown CSI swallowed", "a\x1b[99~b", {key('a'), key('b')}},
    {"modified unknown key swallowed", "\x1b[1;5E\x1b[99;5~\x1b[200~", {}},
    {"unknown SS3 swallowed", "\x1bOx\x1bOj", {}},
    {"Esc and a letter in one read is Alt", "\x1bxy", {ext(0x2D), key('y')}},
    {"Esc and Ctrl+P in one read", "\x1b\x10", {Esc, key(0x10)}},
    {"Esc and Enter in one read", "\x1b\r", {Esc, key(0x0D)}},
    {"Esc and a UTF-8 letter in one read", "\x1b\xc3\xa4", {Esc, key(0x84)}},
    {"broken CSI keeps the byte that broke it", "\x1b[1\r", {key(0x0D)}},
    {"NUL dropped", std::string("\0a", 2), {key('a')}},
    // xterm's SGR mouse reports: a press of the left button is a tap on its cell.
    {"left button press between keys", "a\x1b[<0;12;5Mb", {key('a'), tap(12, 5), key('b')}},
    {"press with Shift, Alt or Ctrl", "\x1b[<4;1;1M\x1b[<24;80;25M", {tap(1, 1), tap(80, 25)}},
    {"release, motion, other buttons and wheel swallowed",
     "\x1b[<0;3;3m\x1b[<32;3;3M\x1b[<1;3;3M\x1b[<2;3;3M\x1b[<64;3;3M\x1b[<128;3;3M",
     {}},
    {"press off the 80x25 screen", "\x1b[<0;81;5M\x1b[<0;5;26M\x1b[<0;0;5M", {}},
    {"broken mouse reports", "\x1b[<0;5M\x1b[<0;;5M\x1b[<;1;1M\x1b[<0;1;1;1M", {}},
};

TEST(KeyDecoder, ByteSequencesBecomePcKeys) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows,
    // identified by name.
    for (const Case& c : Cases) EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.name;
}

// The extended keys beyond the ones Karel acts on, as each family of terminals sends them.
const Case MoreExtendedKeys[] = {
    // xterm, VTE and tmux (and screen for the unmodified keys)
    {"xterm F6-F12",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(0x44), ext(0x85), ext(0x86)}},
    {"xterm Shift+F1 Shift+F5 Shift+F10 Shift+F12",
     "\x1b[1;2P\x1b[15;2~\x1b[21;2~\x1b[24;2~",
     {ext(0x54), ext(0x58), ext(0x5D), ext(0x88)}},
    {"xterm Ctrl+F1 Ctrl+F4 Ctrl+F10 Ctrl+F12",
     "\x1b[1;5P\x1b[1;5S\x1b[21;5~\x1b[24;5~",
     {ext(0x5E), ext(0x61), ext(0x67), ext(0x8A)}},
    {"xterm Alt+F1 Alt+F6 Alt+F10",
     "\x1b[1;3P\x1b[17;3~\x1b[21;3~",
     {ext(0x68), ext(0x6D), ext(0x71)}},
    {"Alt wins over Ctrl, Ctrl over Shift", "\x1b[1;7P\x1b[1;6P", {ext(0x68), ext(0x5E)}},
    {"old xterm modifier after SS3", "\x1bO5P\x1bO2R", {ext(0x5E), ext(0x56)}},
    {"Shift+Tab", "\x1b[Z", {ext(0x0F)}},
    {"xterm Ctrl+Home Ctrl+End Ctrl+Up Ctrl+Down",
     "\x1b[1;5H\x1b[1;5F\x1b[1;5A\x1b[1;5B",
     {ext(0x77), ext(0x75), ext(0x8D), ext(0x91)}},
    {"xterm Ctrl+Ins Ctrl+Del", "\x1b[2;5~\x1b[3;5~", {ext(0x92), ext(0x93)}},
    {"xterm Alt with cursor keys",
     "\x1b[1;3A\x1b[1;3D\x1b[1;3H\x1b[6;3~",
     {ext(0x98), ext(0x9B), ext(0x97), ext(0xA1)}},
    {"Shift with a cursor key is the key", "\x1b[1;2A\x1b[1;2H\x1b[6;2~", {Up, Home, PgDn}},
    // the Linux console
    {"linux F11 F12", "\x1b[23~\x1b[24~", {ext(0x85), ext(0x86)}},
    {"linux Shift+F3 ... Shift+F10 as F13 ... F20",
     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {ext(0x56), ext(0x57), ext(0x58), ext(0x59), ext(0x5A), ext(0x5B), ext(0x5C), ext(0x5D)}},
    // rxvt
    {"rxvt Ctrl+F1 Ctrl+F12 Ctrl+Shift+F2",
     "\x1b[11^\x1b[24^\x1b[12@",
     {ext(0x5E), ext(0x8A), ext(0x5F)}},
    {"rxvt Shift+F11 Shift+F12", "\x1b[23$\x1b[24$", {ext(0x87), ext(0x88)}},
    {"rxvt Ctrl+Home Ctrl+End", "\x1b[7^\x1b[8^", {ext(0x77), ext(0x75)}},
    {"rxvt Ctrl with cursor keys",
     "\x1bOa\x1bOb\x1bOc\x1bOd",
     {ext(0x8D), ext(0x91), CtrlRight, CtrlLeft}},
    {"rxvt Shift with cursor keys", "\x1b[a\x1b[b\x1b[c\x1b[d", {Up, Down, Right, Left}},
};

// In xterm sequences the modifier parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. So
// "1;7P" is 1 + 2 + 4, Alt and Ctrl on F1, and gives the Alt code 0x68; "1;6P" is 1 + 1 + 4, Shift
// and Ctrl, and gives the Ctrl code 0x5E. The rxvt rows carry the modifier in the final character
// instead, such as ^ for Ctrl.
TEST(KeyDecoder, EveryPcExtendedKeyFromEveryTerminal) {
    for (const Case& c : MoreExtendedKeys) EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.name;
}

// Alt+letter arrives as Esc and the letter; anything else after an Esc stays two keys.
const Case AltKeys[] = {
    {"Alt+Q W E R T Y U I O P",
     "\033q\033w\033e\033r\033t\033y\033u\033i\033o\033p",
     {ext(0x10), ext(0x11), ext(0x12), ext(0x13), ext(0x14), ext(0x15), ext(0x16), ext(0x17),
      ext(0x18), ext(0x19)}},
    {"Alt+A S D F G H J K L",
     "\033a\033s\033d\033f\033g\033h\033j\033k\033l",
     {ext(0x1E), ext(0x1F), ext(0x20), ext(0x21), ext(0x22), ext(0x23), ext(0x24), ext(0x25),
      ext(0x26)}},
    {"Alt+Z X C V B N M",
     "\033z\033x\033c\033v\033b\033n\033m",
     {ext(0x2C), ext(0x2D), ext(0x2E), ext(0x2F), ext(0x30), ext(0x31), ext(0x32)}},
    {"Alt with Shift is the same key", "\033Q\033K", {ext(0x10), ext(0x25)}},
    {"Esc and O alone, then nothing, is Alt+O", "\033O", {ext(0x18)}},
    {"Esc and [ alone, then nothing", "\033[", {Esc, key('[')}},
    {"Esc and a digit", "\0331", {Esc, key('1')}},
    {"Esc and Space", "\033 ", {Esc, key(' ')}},
    {"Esc and an arrow", "\033\033[A", {Esc, Up}},
    {"Esc, Esc and a letter", "\033\033k", {Esc, ext(0x25)}},
};

// The rows write Esc as \033 because a hex escape takes in every hex digit after it: "\x1be" would
// not be Esc and e. An octal escape ends after three digits, so "\0331" is Esc and the digit 1.
TEST(KeyDecoder, EscAndALetterIsAlt) {
    for (const Case& c : AltKeys) EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.name;
}

// The boundary belongs to the timeout: a letter one millisecond before the delay ends makes Alt,
// and one exactly at its end does not. No expire() call is needed in the late case, because feed()
// settles an overdue Esc before it handles the new bytes.
TEST(KeyDecoder, AltNeedsTheLetterWithinTheLoneEscDelay) {
    KeyDecoder inTime;
    inTime.feed("\x1b", 100);
    inTime.feed("q", 100 + LoneEscMs - 1);
    EXPECT_EQ(show(drain(inTime)), show({ext(0x10)}));
    KeyDecoder late;
    late.feed("\x1b", 100);
    late.feed("q", 100 + LoneEscMs);
    EXPECT_EQ(show(drain(late)), show({Esc, key('q')}));
}

TEST(KeyDecoder, TakingOneWaitingKeyLeavesTheOthersInOrder) {
    KeyDecoder decoder;
    decoder.feed(" +\x1b", 0);
    // The first Esc falls due at this very time, so it is queued ahead of the 5. The queue is then
    // space, +, Esc, 5, with the second Esc pending until the expire() call.
    decoder.feed("5\x1b", LoneEscMs);
    decoder.expire(2 * LoneEscMs);
    // Asking for a key that is not waiting returns false and leaves the queue alone. Asking for
    // Esc removes just the first of the two, so the later one still comes out last.
    EXPECT_FALSE(decoder.takeKey(F1));
    EXPECT_TRUE(decoder.takeKey(Esc));
    EXPECT_EQ(show(drain(decoder)), show({key(' '), key('+'), key('5'), Esc}));
}

TEST(KeyDecoder, LoneEscArrivesOnlyAfterTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    decoder.expire(100 + LoneEscMs - 1);
    EXPECT_FALSE(decoder.hasKey());
    // The deadline is an absolute time on the clock passed to feed(), not a remaining delay; 0
    // means that nothing is pending.
    EXPECT_EQ(decoder.deadline(), 100u + LoneEscMs);
    decoder.expire(100 + LoneEscMs);
    EXPECT_EQ(show(drain(decoder)), show({Esc}));
    EXPECT_EQ(decoder.deadline(), 0u);
}

// An unfinished escape sequence and an unfinished UTF-8 character are both kept between feeds. The
// bytes C3 and A4 arrive separately and still form ä, CP437 code 0x84. The test relies on
// LoneEscMs being longer than the few milliseconds between these reads.
TEST(KeyDecoder, SequenceSplitAcrossReadsInTimeIsOneKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    decoder.feed("[", 102);
    EXPECT_FALSE(decoder.hasKey());
    decoder.feed("1;5C", 104);
    decoder.feed("\xc3", 110);
    decoder.feed("\xa4", 111);
    EXPECT_EQ(show(drain(decoder)), show({CtrlRight, key(0x84)}));
}

TEST(KeyDecoder, EscFollowedTooLateIsEscAndTheKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    // Once the Esc has timed out, the bytes after it lose their special meaning: [ and A are
    // ordinary characters here, not the rest of an Up key.
    decoder.feed("[A", 100 + LoneEscMs + 5);
    EXPECT_EQ(show(drain(decoder)), show({Esc, key('['), key('A')}));
}

// Added sequences take precedence over the built-in ones: "\x1b[25~" would otherwise decode to
// ext(0x56) and "\x1b[11~" to F1. The single byte 0x7F is the exception and still gives Backspace,
// although Del was registered for it.
TEST(KeyDecoder, TerminfoSequencesAddAndOverride) {
    KeyDecoder decoder;
    decoder.addSequence("\x1b[25~", F5);  // a terminal with its own F5
    decoder.addSequence("\x1b[11~", F2);  // one whose vt220 F1 slot is F2
    decoder.addSequence("\x7f", Del);     // single bytes keep their meaning
    decoder.feed("\x1b[25~\x1b[11~\x7f", 0);
    EXPECT_EQ(show(drain(decoder)), show({F5, F2, key(0x08)}));
}

}  // namespace
