// platform/text.h - case conversion of the engine's Shift-JIS text.
//
// The engine's names are Shift-JIS bytes. Upper-casing touches the
// single-byte letters a..z only: both bytes of a two-byte character stay as
// they are, even when its second byte looks like a lower-case letter
// (0x83 0x65 is one katakana character, not 0x83 and 'e').
#pragma once

#include "platform/types.h"

// Upper-cases the first length bytes of text in place (a NUL among them is
// passed over like any other byte) and returns length. A lead byte in the
// last position is left alone; nothing past text[length - 1] is read or
// written. A null text gives 0.
DWORD CharUpperBuffA(char* text, DWORD length);
