// platform/mci.h - the MCI sequencer: standard MIDI files played by command
// strings, with a window message when a piece ends.
//
// One sequencer device at a time, opened under an alias:
//
//   open "PATH" type sequencer alias NAME   the file (format 0 or 1, or an
//                                           RMID file); quotes allow spaces
//   play NAME [notify]                      from the current position to the end
//   seek NAME to start | to end | to MS     stops playing; moves the position
//   stop NAME                               stops; the position stays
//   pause NAME / resume NAME
//   close NAME (or close all)
//   status NAME mode | length | position | ready
//                                           the reply: "stopped", "playing",
//                                           "paused"; milliseconds; "true"
//
// Words are separated by spaces and matched without regard to case; the
// alias is a single word. The time format is milliseconds.
//
// Notifications: a command with "notify" and a callback window arms a
// notification. A play's notification is posted (MM_MCINOTIFY, wParam the
// code, lParam the device identifier) when the piece reaches its end,
// MCI_NOTIFY_SUCCESSFUL; a later play supersedes it (MCI_NOTIFY_SUPERSEDED);
// stop, seek, pause and close abort it (MCI_NOTIFY_ABORTED). Other commands
// with notify are answered MCI_NOTIFY_SUCCESSFUL at once. The end of a piece
// is noticed only by the sequencer's clock, as the message loop runs (never
// inside the play command, even for a piece of length zero), so at least one
// millisecond passes between a play and its end notification.
//
// Sound: the piece is played through a General MIDI software synthesiser
// into the sound device's output (it holds the output open while a piece is
// open). Without a sound font or an output device the sequencer plays
// silently but keeps time and notifies all the same.
#pragma once

#include "platform/types.h"

using MCIERROR = DWORD;

// wParam of MM_MCINOTIFY (MCI_NOTIFY_SUCCESSFUL is in platform/window.h).
inline constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
inline constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
inline constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Results of mciSendStringA (0 is success).
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;  // no device open under that alias
inline constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 264;
inline constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;          // the alias, or the sequencer, is taken
inline constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = 267;
inline constexpr MCIERROR MCIERR_PARAM_OVERFLOW = 268;       // the reply does not fit its buffer
inline constexpr MCIERROR MCIERR_MISSING_STRING_ARGUMENT = 269;
inline constexpr MCIERROR MCIERR_BAD_INTEGER = 270;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 296;         // not a MIDI file this sequencer plays

// Sends one command. The reply (if any) is copied, NUL-terminated, into
// returnString of returnLength bytes; it is left alone when the command
// fails. callback is the window that receives the notifications armed by
// this command.
MCIERROR mciSendStringA(const char* command, char* returnString, UINT returnLength, HWND callback);
