// platform/core/text.cpp - case conversion of Shift-JIS text.
//
// DEPENDENCIES: platform/core/sjis.h (the lead-byte test).

#include "platform/text.h"

#include "platform/core/sjis.h"

DWORD CharUpperBuffA(char* text, DWORD length)
{
    if (!text) return 0;
    for (DWORD i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (ovPlatform::IsSjisLeadByte(c)) {
            ++i;  // the second byte belongs to the character, whatever its value
        } else if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
    return length;
}
