// draw/draw.h - ovDraw: the display, the graphic object table, presentation,
// and the drawing operations.
//
// All state is engine-wide plain data. Object numbers 4..1023 belong to the
// application; 0..3 are the internal objects. Coordinates are back-buffer
// pixels; the clip rectangle's left and top are inclusive, right and bottom
// exclusive.
#pragma once

#include "draw/objects.h"
#include "platform/types.h"

namespace ovDraw {

// * * * Display state * * *

extern int FullScreen;                  // 1 exclusive full screen, 0 windowed (the shell sets 0)
extern int DefaultWidth, DefaultHeight; // the size Screen uses when given width -1
extern int DisplayWidth, DisplayHeight; // the back buffer's size
extern int DisplayDepth;                // bits per pixel asked for, then in use
extern RECT WindowRect;                 // the client area on the desktop: presentation's target
extern RECT Clip;                       // the clip rectangle of copies and effects

// * * * Transitions, scroller and curtain (the frame loop reads these) * * *

extern int TransitionStep;              // 0 when no fade runs
extern int TransitionDirection;         // +1 fading out, -1 fading in, 0 idle
extern int ScrollerMode;                // 1 while the scroller owns the keys
extern int CurtainState;                // > 0 while a curtain opens or closes; 0 idle
extern RECT SavedClip;                  // the clip rectangle a curtain restores

// * * * Display start-up and presentation * * *

int Screen(int width, int height, int mode);  // 1 when the display is up; 0 after an error box
void ReleaseScreen();
int Flip();                             // present the back buffer (transitions, scroller, refresh wait)

// * * * Transitions, scroller and curtain: operations and the rest of their state * * *
// Flip draws a running fade (ten frames, one 64 x 48 cell of the transition
// image tiled over 640 x 480 each) and the scroller, then presents.

extern int TransitionImage;             // object whose top row holds ten 64 x 48 cells; 0 = none loaded
extern int ScrollLimit;                 // the scroller picture's height in pixels; 0 keeps the scroller off
extern float ScrollPosition;            // picture row shown at the clip's top, 0..ScrollLimit - clip height
extern float TileDriftX, TileDriftY;    // scroller background offsets, in (-64, 0] and (-48, 0]
extern int VSyncFlag;                   // 1: Flip waits for the vertical blank (start: 1)
extern int CurtainDirection;            // 0 opening, other values closing
extern int CurtainType;                 // 1..9, the shape (0 asks for a random one)
extern float CurtainSpeed;              // pixels per second (at least one pixel per step)
extern int CurtainGap;                  // width of the slit types 8 and 9 start from or close to

int LoadTransition(const char* name);
int LoadTransition(const char8_t* name);  // the same with a UTF-8 name (see draw/objects.h)   // black key; loads the tile sheet; its object number, or 0
void FadeOut();                         // step 1, direction +1: cells 0..9 on the next ten Flips
void FadeIn();                          // step 10, direction -1: cells 9..0
int LoadScroller(const char8_t* picture, const char8_t* tile, int pictureHeight);  // UTF-8 names
int LoadScroller(const char* picture, const char* tile, int pictureHeight);  // 1, or 0 when a load failed
void ToggleScroller();                  // off -> on only once a picture height was given
void SetVSync(int flag);                // 1 wait for the vertical blank in Flip, 0 never wait
int Curtain(int direction, int type, float speed, int gap);  // 1 started; 0 while one runs
void CurtainClose();                    // the clip becomes empty at once (state -1)
int CurtainStep();                      // one frame of the running curtain; 0 when none runs

// * * * Copies (clipped to Clip; a lost surface calls RestoreAll and gives up) * * *
// (x, y) is the destination; left, top, right, bottom the object's rectangle.

void Put(int x, int y, int object, int left, int top, int right, int bottom);       // colour-keyed
void PutSolid(int x, int y, int object, int left, int top, int right, int bottom);  // no key
void PutObject(int destination, int x, int y, int object, int left, int top, int right, int bottom);
void PutObjectSolid(int destination, int x, int y, int object, int left, int top, int right, int bottom);
void GrabScreen(int object, int left, int top, int right, int bottom);  // back-buffer rect to (0, 0) of object; not clipped

// * * * Fills (not clipped; the device's result) * * *

HRESULT Clear();                                        // the whole display, black
HRESULT ClearObject(int object);                        // the whole object, 0
HRESULT ClearRect(int left, int top, int right, int bottom);
HRESULT FrameRect(int left, int top, int right, int bottom);  // a 1-pixel black frame; the last band's result
HRESULT White();                                        // the whole back buffer, PixelFormat.whiteMask
HRESULT WhiteRect(int left, int top, int right, int bottom);
HRESULT FillRect(int left, int top, int right, int bottom, int pixel);  // raw 16-bit pixel (low 16 bits)

// * * * Stretches, mirror and half mix * * *

int HalfRect(int left, int top, int right, int bottom, int pixel);  // 50% mix with a raw pixel; 1, 0 lock failed
// The rectangle scaled to width x height at (x, y): a device blit when it can
// stretch (object's key, not clipped), else GDI into Buffer and Put (Buffer's
// black key, clipped; at most the display's size).
void Stretch(int x, int y, int object, int left, int top, int right, int bottom, int width, int height);
void StretchSolid(int x, int y, int object, int left, int top, int right, int bottom, int width, int height);
// mode 0 copy, 1 left-right, 2 top-bottom, 3 both; pixel 0 is transparent. 1, or 0 when a lock failed.
int PutMirror(int x, int y, int mode, int object, int left, int top, int right, int bottom);

// * * * Blend effects on 16-bit pixels (source before back buffer, clipped) * * *
// The object rectangle (left, top, right, bottom) lands with its corner at
// (x, y); a source pixel of 0 leaves the destination as it was. Levels are
// 0..31 (kept there), opacities and factors 0.0..1.0 (each channel result is
// kept inside its field). Result 1 when the call completed, also when nothing
// was visible or the display is not 16-bit (nothing drawn); 0 when a surface
// is missing or a lock failed. Results of the level members keep 5-bit
// precision (on 5-6-5 the lowest green bit is 0).

int PutHalf(int x, int y, int object, int left, int top, int right, int bottom);  // 50% mix
int PutAlpha(int x, int y, float opacity, int object, int left, int top, int right, int bottom);
int PutAlphaRgb(int x, int y, float opacityRed, float opacityGreen, float opacityBlue, int object, int left, int top,
                int right, int bottom);
int PutFade(int x, int y, int level, int object, int left, int top, int right, int bottom);  // 31 source, 0 destination
int PutFadeRgb(int x, int y, int levelRed, int levelGreen, int levelBlue, int object, int left, int top, int right,
               int bottom);
int PutAdd(int x, int y, int object, int left, int top, int right, int bottom);  // saturating 5-bit add
int PutAddLevel(int x, int y, float opacity, int object, int left, int top, int right, int bottom);
int PutSubtract(int x, int y, int object, int left, int top, int right, int bottom);  // darken by the source's red
int PutMask(int x, int y, int keepRed, int keepGreen, int keepBlue, int object, int left, int top, int right,
            int bottom);  // the source's kept channels
int PutBright(int x, int y, float factor, int object, int left, int top, int right, int bottom);
int PutBrightRgb(int x, int y, float factorRed, float factorGreen, float factorBlue, int object, int left, int top,
                 int right, int bottom);
int PutDark(int x, int y, int level, int object, int left, int top, int right, int bottom);  // 31 source, 0 black
int PutDarkRgb(int x, int y, int levelRed, int levelGreen, int levelBlue, int object, int left, int top, int right,
               int bottom);
int PutGrey(int x, int y, int object, int left, int top, int right, int bottom);

// * * * Positional blend effects: the frame above, with rules that use the
// pixel's place in the drawn rectangle or the pixels around it * * *
// c and r count from the first drawn column and row; start and position are
// used as unsigned 16-bit values. Results as for the blend effects above.

// The source strengthens by one step (1/32, or one level) every interval
// positions past start, along each row (vertical 0, restarting every row) or
// down the rows (vertical != 0). Opacities outside 0.0..1.0 keep every channel
// inside its field; levels are kept in 0..31.
int PutAlphaRamp(int x, int y, float opacityRed, float opacityGreen, float opacityBlue, int vertical, int start,
                 int interval, int object, int left, int top, int right, int bottom);
int PutFadeRamp(int x, int y, int levelRed, int levelGreen, int levelBlue, int vertical, int start, int interval,
                int object, int left, int top, int right, int bottom);
// Keyed copy whose outline pixels average with the destination under their
// transparent neighbours (inside the drawn rectangle).
int PutSmooth(int x, int y, int object, int left, int top, int right, int bottom);
// Each opaque pixel becomes the average of a size x size block of the source
// (transparent pixels count as black), the block kept inside the drawn
// rectangle. size is kept in 1..min(drawn width, drawn height, 45).
int PutBlur(int x, int y, int size, int object, int left, int top, int right, int bottom);
// The back buffer under each opaque pixel is fetched from up to 31 rows below,
// by the source's red component less trunc(31 - strength * 31).
int PutDisplace(int x, int y, float strength, int object, int left, int top, int right, int bottom);
// Keyed copy with one column (mode 0 right, 1 left) or row (2 down, 3 up) of
// the object repeated beyond it. Mode 0 sets right = display width - left and
// mode 2 bottom = display height - top first, so a left (top) beyond half the
// display draws nothing. Mode 1 also paints the drawn rows left of x, mode 3
// the drawn columns above y, with the repeated pixels, black included, inside
// the back buffer. position is kept inside the object. Other modes draw nothing.
int PutSmear(int x, int y, int mode, int position, int object, int left, int top, int right, int bottom);
// Every opaque pixel casts rays (directions: bits 0x40 up, 0x20 up-left, 0x80
// up-right, 0x02 down, 0x01 down-left, 0x04 down-right, 0x08 left, 0x10 right)
// whose light starts at (5-bit component >> shift) less a noise value and
// falls by one per step, at most 30 points per ray, added with saturation
// inside the clip rectangle. Shifts below 0 count as 0; 16 or more give no
// light. drawSource != 0 also copies the pixel. Advances the glow noise cursor
// once per opaque pixel.
int PutGlow(int x, int y, int shiftRed, int shiftGreen, int shiftBlue, int directions, int drawSource, int object,
            int left, int top, int right, int bottom);

// * * * Rotated, scaled and warped drawing (16-bit back buffers) * * *
// The rotations fill the destination rectangle left..right-1, top..bottom-1
// (visible inside Clip) with the source rectangle turned counter-clockwise by
// angle degrees (any angle; reduced to 0..359) about the rectangle's centre,
// source pixels of value 0 left out. The Tile forms repeat the source,
// mirrored about its zero point, and return 1 without drawing for an empty
// source; the Zoom forms divide the turned offsets by the zoom, and a zoom
// whose quotient is not a finite int gives no pixel there. RotatePlane's zoom
// grows by its steps every row and it multiplies the 5-bit components by the
// tints (each kept in 0..31). Source pixels outside the object are not read.
// Result 1 done (also nothing visible or not a 16-bit display), 0 a surface is
// missing or a lock failed.
int Rotate(int left, int top, int right, int bottom, int angle, int object, int srcLeft, int srcTop, int srcRight,
           int srcBottom);
int RotateTile(int left, int top, int right, int bottom, int angle, int object, int srcLeft, int srcTop, int srcRight,
               int srcBottom);
int RotateZoom(int left, int top, int right, int bottom, int angle, float zoom, int object, int srcLeft, int srcTop,
               int srcRight, int srcBottom);
int RotateZoomTile(int left, int top, int right, int bottom, int angle, float zoom, int object, int srcLeft,
                   int srcTop, int srcRight, int srcBottom);
int RotatePlane(int left, int top, int right, int bottom, int angle, float zoomX, float zoomXStep, float zoomY,
                float zoomYStep, float tintRed, float tintGreen, float tintBlue, int object, int srcLeft, int srcTop,
                int srcRight, int srcBottom);
// The clipped source drawn as a rippling height field seen at a slant, every
// step-th column and row (step <= 0: nothing, result 1), no colour key.
int PutRipple(int x, int y, int amplitude, int frequency, int step, float scale, float shear, int object, int left,
              int top, int right, int bottom);
// Builds the engine-wide warp map: for each of mapWidth x mapHeight positions
// a texture coordinate (u from the angle about the centre, v a depth). Texture
// sizes 1..32767 and a map of at most 640 x 480 entries (307,200) are built;
// other sizes leave the previous map untouched. centreX, centreY or fov -1
// pick the defaults (the middle; 8); metric 0..6 and depthMode 0..5 (others
// act as 0); motion 1..4 moves the centre along the rows.
void MakeWarpMap(int textureWidth, int textureHeight, int mapWidth, int mapHeight, int centreX, int centreY, int fov,
                 int motion, int metric, int depthMode);
// Draws the object as the texture through the warp map at (x, y), the map's
// coordinates shifted by the offsets (any sign, wrapped). No colour key;
// positions outside the back buffer and texture pixels outside the object are
// skipped. Before any map is built: nothing drawn, result 1.
int PutWarp(int x, int y, int uOffset, int vOffset, int object);

// * * * Line effects: one source line at a time through Put * * *
// Offsets are trunc(amplitude * cos(angle degrees)); angle = line + phase, or
// line / divisor + phase when divisor is not 0. Speeds are per second.

void PutWave(int x, int y, int amplitude, int divisor, float speed, int object, int left, int top, int right,
             int bottom, int alternate);       // alternate: every other line waves the other way
void PutTiled(float speedX, float speedY, int object, int left, int top, int right, int bottom);  // over the display
void PutWaveScroll(int x, int y, int amplitude, int divisor, float speed, float scrollSpeed, int object, int left,
                   int top, int right, int bottom);  // lines also scroll upwards; drawn at y + line
void PutWaveTiled(int topRow, int bottomRow, int amplitude, int divisor, float speed, float scrollSpeed, int object,
                  int left, int top, int right, int bottom);  // rows topRow..bottomRow-1, tiled across
void PutLineMosaic(int x, int y, int step, int object, int left, int top, int right, int bottom);  // step >= 1
void PutScanlines(int x, int y, int step, int object, int left, int top, int right, int bottom);   // < 0: random gaps
void PutJitter(int x, int y, int jitter, int object, int left, int top, int right, int bottom);
void PutRoll(int x, int y, int direction, float speed, int object, int left, int top, int right, int bottom);

// * * * Back-buffer filters on 16-bit pixels * * *
// A region is x, y, w, h in back-buffer pixels; it is clamped to the back
// buffer (BlurRise and BlurRiseFade also read the row below it, which is kept
// inside too). Clip does not apply. Flags count as set when not 0. Results
// in 5-bit precision. Result 1 when done (also when nothing is left after
// clamping, or on a display that is not 16-bit, where nothing is drawn); 0
// when a surface is missing, cannot be locked or is not 16-bit.

// Rows 1..h-2 drift up one row per call: most pixels take the pixel below, some
// (as NoiseTable says) the average of its neighbours. Each has its own noise state.
int BlurRise(int x, int y, int w, int h);
int BlurRiseFade(int fadeRed, int fadeGreen, int fadeBlue, int x, int y, int w, int h);  // blurred pixels also darken
// In place, four-neighbour average of the interior; the one-pixel border is read, not written.
int Blur(int x, int y, int w, int h);
int BlurFade(int fadeRed, int fadeGreen, int fadeBlue, int x, int y, int w, int h);  // flagged components - 1 per call
// The region enlarged 2x or 4x about its corner through Buffer, put back with
// PutSolid (clipped). w and h are cut to what Buffer holds (display / factor).
// dotted: only the top-left pixel (2x) or 2 x 2 (4x) of each block is the
// region's; the rest shows what Buffer held.
int Zoom2(int x, int y, int w, int h, int dotted);
int Zoom4(int x, int y, int w, int h, int dotted);
// cell x cell blocks laid from the disc's top-left, inside the display; each
// takes its top-left pixel. cell < 1: nothing drawn, result 1.
int Mosaic(int x, int y, int radius, int cell);
// Brightens every 5-bit component by NoiseTable's next entry << shift, at
// most 31. shift < 0 counts as 0; 16 or more adds nothing (the region is
// still rewritten in 5-bit precision and the noise cursor moves).
int Noise(int shift, int x, int y, int w, int h);
int NoiseRgb(int addRed, int addGreen, int addBlue, int shift, int x, int y, int w, int h);

// * * * GDI shapes on the back buffer * * *
// Each call borrows the back buffer's device context, draws through GDI and
// gives it back; GDI clips to the back buffer (Clip does not apply). Colours
// are COLORREF 0x00BBGGRR. A line's end point itself is left undrawn (with
// pens one pixel wide); fills cover the pixels whose centres lie inside, right
// and bottom edges excluded. Pens are solid; a width of 1 or less is one
// pixel, a width above MAX_PEN_WIDTH draws MAX_PEN_WIDTH wide. Each call makes
// only the pen and brush it draws with and deletes them before it returns.
// Result: the device context's release result (DD_OK) once drawn; GetDC's
// failure when the context could not be had (nothing drawn);
// DDERR_INVALIDPARAMS for a point list that cannot be drawn (nothing drawn,
// the context not taken); DDERR_INVALIDOBJECT without a back buffer.

inline constexpr int MAX_PEN_WIDTH = 4096;  // pixels; wider pens are narrowed to it
inline constexpr int INVALID_PIXEL = -1;    // GetPixelRgb's r, g and b off the back buffer

// r, g, b: 0..255 from the colour GetPixel reports at (x, y); all three
// INVALID_PIXEL when (x, y) is off the back buffer or the context could not be had.
void GetPixelRgb(int x, int y, int& r, int& g, int& b);
HRESULT SetPixelColor(int x, int y, COLORREF colour);
HRESULT Line(int x1, int y1, int x2, int y2, COLORREF colour, int width);  // (x2, y2) itself undrawn
// Filled with fill, outlined with pen along its outermost pixels; right, bottom exclusive.
HRESULT Box(int left, int top, int right, int bottom, COLORREF fill, COLORREF pen, int width);
// Cubic Bezier curves: count is 1 + 3 x curves (at least 4), else DDERR_INVALIDPARAMS.
HRESULT Bezier(const POINT* points, int count, COLORREF colour, int width);
// The closed polygon (count >= 2, else DDERR_INVALIDPARAMS), filled by the
// alternate rule. fillMode 0: outline only; 2: a diagonal cross hatch in the
// colour whose gaps keep what was drawn before; any other: the same hatch
// with its gaps in the background colour.
HRESULT Poly(const POINT* points, int count, COLORREF colour, COLORREF background, int width, int fillMode);
HRESULT Invert(int left, int top, int right, int bottom);  // every colour bit flipped; twice restores

}  // namespace ovDraw
