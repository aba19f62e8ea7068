// The OpenGL render mode: one rendering context current on the interface
// thread, its lights taken from the current point of view, the model compiled
// once into a display list that every later frame only calls, and the
// settings dialog (smoothing angle per layer, three switches).
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { OPENGL_KIND_WINDOW = 0, OPENGL_KIND_BITMAP = 1 };

extern int iOpenGLList;             // name of the cached display list, 0 for none
extern int iOpenGLProgress;         // dots shown by the list compilation, 0..199
extern int bOpenGLInteractiveWire;  // 1: interactive moves draw the wireframe
extern int bOpenGLClipPlane;        // 1: the current working plane clips the model
extern int bOpenGLNormalize;        // 1: coordinates divided by the largest one

// Pixel format of the kind on dc, a new context made current, fixed state and
// lights set; 1 on success, 0 (after a warning box) on failure.
int OpenGL_CreateContext(HDC dc, int kind);
// Drops the list, then the current context, and gives its device context back.
void OpenGL_ReleaseContext(void);
// Drops the cached display list; the next frame compiles a new one.
void OpenGL_DeleteList(void);
// Ambient light and lights 0..3 from the current point of view.
void OpenGL_SetLights(void);
// 1: the drawing window gets its context at its first OpenGL frame (with the
// lights of the last OpenGL_SetLights until then), rather than now; 0: not
// at all unless made.
void OpenGL_LeaveWindowContextToFirstFrame(int leave);
// One frame of the model into the current context, then the buffers swapped.
void OpenGL_Render(const RECT* update, const RECT* view);
// 1 restarts the count; 0 shows one more dot in status part 1 (200 wraps to 0).
void OpenGL_ProgressDots(int reset);
// The settings dialog (command 632); IDOK or IDCANCEL.
int OpenGLSetup_EditSettings(void);

#ifdef __cplusplus
}
#endif
